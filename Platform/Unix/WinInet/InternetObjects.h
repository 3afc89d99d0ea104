// The objects behind HINTERNET handles and the table that hands the handles out.
//
// Handles are numbers from a counter, never addresses, so a closed handle stays invalid for
// good instead of naming a later object.
#pragma once

#include "Platform/Unix/WinInet.h"
#include "Platform/Unix/WinInet/HttpTransfer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::inet {

enum class HandleKind { Session, Connection, Request };

struct InternetObject {
  explicit InternetObject(HandleKind kind) : kind(kind) {}
  virtual ~InternetObject() = default;
  HandleKind kind;
  HINTERNET parent = nullptr;
  std::vector<HINTERNET> children;
  DWORD connectTimeoutMs = 60000;
  DWORD receiveTimeoutMs = 30000;
};

struct SessionObject : InternetObject {
  SessionObject() : InternetObject(HandleKind::Session) {}
  std::string agent;
  DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;
  std::string proxyBypass;
};

struct ConnectionObject : InternetObject {
  ConnectionObject() : InternetObject(HandleKind::Connection) {}
  std::string host;
  INTERNET_PORT port = 0;
  const SessionObject* session = nullptr;
};

struct RequestObject : InternetObject {
  RequestObject() : InternetObject(HandleKind::Request) {}
  std::string verb;
  std::string target;
  DWORD flags = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  const ConnectionObject* connection = nullptr;
  HttpTransfer transfer;
  bool sent = false;
};

// Takes ownership; a child is closed with its parent. Returns the new handle.
HINTERNET RegisterHandle(std::unique_ptr<InternetObject> object, HINTERNET parent);
// The live object of that kind, or null with ERROR_INVALID_HANDLE or
// ERROR_INTERNET_INCORRECT_HANDLE_TYPE set.
InternetObject* FindHandle(HINTERNET handle);
template <typename T>
T* FindHandle(HINTERNET handle, HandleKind kind) {
  InternetObject* object = FindHandle(handle);
  if (object == nullptr) return nullptr;
  if (object->kind != kind) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return static_cast<T*>(object);
}
// Closes the handle and its children; false with ERROR_INVALID_HANDLE when it is not open.
bool CloseHandleTree(HINTERNET handle);

}  // namespace platform::inet
