// The view event bus: views report their QML signals by name; every registered handler sees
// every event.
#pragma once

#include <string>

class BaseWndView;

// The sender is the view that raised the event, or null.
using ViewEventHandler = void (*)(BaseWndView* sender, std::string name);

void RegisterViewEventHandler(ViewEventHandler handler);

// Calls the handlers registered before the call, in registration order.
void DispatchViewEvent(const std::string& name, BaseWndView* sender);
