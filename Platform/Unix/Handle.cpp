/*
 * Keeps every live kernel object in one process-wide table keyed by its handle, guarded by a
 * mutex. RegisterHandle takes ownership, HandleObject and LookupHandle look objects up, and
 * CloseHandle removes the entry, then calls Close and destroys the object outside the lock.
 */
#include "Platform/Unix/Handle.h"

#include <mutex>
#include <unordered_map>

namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<HANDLE, std::unique_ptr<platform::KernelObject>> objects;
};

HandleTable& Table() {
  // Never destroyed: handles may be closed from static destructors of other objects.
  static HandleTable* table = new HandleTable;
  return *table;
}

}  // namespace

namespace platform {

HANDLE RegisterHandle(std::unique_ptr<KernelObject> object) {
  // The handle is the object's own address, so it is unique while the object lives.
  HANDLE handle = object.get();
  std::lock_guard<std::mutex> lock(Table().mutex);
  Table().objects.emplace(handle, std::move(object));
  return handle;
}

KernelObject* LookupHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(Table().mutex);
  auto it = Table().objects.find(handle);
  return it == Table().objects.end() ? nullptr : it->second.get();
}

}  // namespace platform

BOOL CloseHandle(HANDLE object) {
  // Pseudo-handles are never in the table, so closing them succeeds without a lookup.
  if (object == PLATFORM_CURRENT_PROCESS_HANDLE || object == PLATFORM_CURRENT_THREAD_HANDLE) {
    return TRUE;
  }
  std::unique_ptr<platform::KernelObject> released;
  {
    std::lock_guard<std::mutex> lock(Table().mutex);
    auto it = Table().objects.find(object);
    if (it == Table().objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    released = std::move(it->second);
    Table().objects.erase(it);
  }
  // Released outside the lock: a destructor may itself close handles.
  bool closed = released->Close();
  // The object is destroyed even when Close reports failure; the result only sets the return
  // value.
  released.reset();
  return closed ? TRUE : FALSE;
}
