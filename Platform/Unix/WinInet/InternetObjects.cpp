/*
 * Keeps every object registered through RegisterHandle in one process-wide table, keyed by a
 * counter value and guarded by a mutex. RegisterHandle links each new object into its parent's
 * child list. FindHandle maps a handle back to its object. CloseHandleTree unlinks a handle from
 * its parent's list and removes it together with all of its descendants. Removed objects are
 * destroyed only after the lock is released, and children are destroyed before their parents.
 */
#include "Platform/Unix/WinInet/InternetObjects.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace platform::inet {

namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::unique_ptr<InternetObject>> objects;
  // The last id handed out. Ids grow by 4 from here, so the first handle is 4, and no handle is
  // ever null or reused.
  uintptr_t next = 0;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

// Removes the entry before recursing, so each child is pushed onto closed before its parent
// (post-order). An id no longer in the table is skipped, so a child that was already closed is not
// pushed twice.
void Detach(HandleTable& table, uintptr_t id,
            std::vector<std::unique_ptr<InternetObject>>& closed) {
  auto found = table.objects.find(id);
  if (found == table.objects.end()) return;
  std::unique_ptr<InternetObject> object = std::move(found->second);
  table.objects.erase(found);
  for (HINTERNET child : object->children) {
    Detach(table, reinterpret_cast<uintptr_t>(child), closed);
  }
  closed.push_back(std::move(object));
}

}  // namespace

HINTERNET RegisterHandle(std::unique_ptr<InternetObject> object, HINTERNET parent) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.next += 4;
  uintptr_t id = table.next;
  object->parent = parent;
  // A parent that is not in the table still gets stored in object->parent, but the object is not
  // listed as its child, so closing that parent would not close it.
  if (parent != nullptr) {
    auto found = table.objects.find(reinterpret_cast<uintptr_t>(parent));
    if (found != table.objects.end()) {
      found->second->children.push_back(reinterpret_cast<HINTERNET>(id));
    }
  }
  table.objects.emplace(id, std::move(object));
  return reinterpret_cast<HINTERNET>(id);
}

InternetObject* FindHandle(HINTERNET handle) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (found == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found->second.get();
}

bool CloseHandleTree(HINTERNET handle) {
  std::vector<std::unique_ptr<InternetObject>> closed;
  {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    uintptr_t id = reinterpret_cast<uintptr_t>(handle);
    auto found = table.objects.find(id);
    if (found == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    // The handle is dropped from its parent's child list first, so closing the parent later never
    // looks for it.
    HINTERNET parent = found->second->parent;
    auto owner = table.objects.find(reinterpret_cast<uintptr_t>(parent));
    if (owner != table.objects.end()) {
      auto& siblings = owner->second->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    }
    Detach(table, id, closed);
  }
  // Transfers are torn down outside the lock; children go before their parents.
  while (!closed.empty()) closed.erase(closed.begin());
  return true;
}

}  // namespace platform::inet
