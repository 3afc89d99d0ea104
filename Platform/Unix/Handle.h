// Kernel handles: one table for every object a HANDLE names (processes, threads, files), so
// that a single CloseHandle serves them all and a stale handle fails instead of crashing.
#pragma once

#include <memory>

#include "Platform/Unix/Types.h"

// The pseudo-handle of the calling process, as on Windows.
#define PLATFORM_CURRENT_PROCESS_HANDLE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define PLATFORM_CURRENT_THREAD_HANDLE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)))

namespace platform {

// Base of everything a HANDLE can name. The destructor releases the object's resources.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Called by CloseHandle before the object goes: false (with the last error set) reports a
  // failed release, as a file whose last data could not be written.
  virtual bool Close() { return true; }
};

// Takes ownership of the object and returns its handle.
HANDLE RegisterHandle(std::unique_ptr<KernelObject> object);

// The object behind a live handle, when it is of the asked type; null otherwise.
template <class T>
T* HandleObject(HANDLE handle);
KernelObject* LookupHandle(HANDLE handle);

template <class T>
T* HandleObject(HANDLE handle) {
  return dynamic_cast<T*>(LookupHandle(handle));
}

}  // namespace platform

// Releases the object behind the handle; ERROR_INVALID_HANDLE for an unknown one. The
// pseudo-handles of the current process and thread close as a no-op.
BOOL CloseHandle(HANDLE object);
