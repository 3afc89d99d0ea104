// The list of a window component's controllers.
#pragma once

#include <algorithm>
#include <vector>

template <typename Controller>
void JoinControllerList(std::vector<Controller*>*& list, Controller* controller) {
  if (list == nullptr) list = new std::vector<Controller*>;
  list->push_back(controller);
}

// A deleted controller must not receive further events.
template <typename Controller>
void LeaveControllerList(std::vector<Controller*>* list, Controller* controller) {
  if (list == nullptr) return;
  list->erase(std::remove(list->begin(), list->end(), controller), list->end());
}

// Runs `action` for every listed controller, over a copy so an action may create or delete
// controllers.
template <typename Controller, typename Action>
void ForEachController(std::vector<Controller*>* list, Action action) {
  if (list == nullptr) return;
  const std::vector<Controller*> controllers = *list;
  for (Controller* controller : controllers) {
    if (controller != nullptr) action(*controller);
  }
}
