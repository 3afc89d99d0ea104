#include "UI/View/ViewEvents.h"

#include <vector>

namespace {
std::vector<ViewEventHandler>& Handlers() {
  static auto* handlers = new std::vector<ViewEventHandler>;  // never removed, never released
  return *handlers;
}
}  // namespace

void RegisterViewEventHandler(ViewEventHandler handler) { Handlers().push_back(handler); }

void DispatchViewEvent(const std::string& name, BaseWndView* sender) {
  // A handler may register another one; that one waits for the next event.
  const size_t count = Handlers().size();
  for (size_t i = 0; i < count; ++i) Handlers()[i](sender, name);
}
