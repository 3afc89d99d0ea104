// The view timer: puts "BaseViewTimer" on the view event bus every 100 ms once started.
#pragma once

#include <QObject>

#include "Framework/ModuleHooks.h"

class Timer : public QObject {
  Q_OBJECT

 public:
  Timer();
  ~Timer() override;

  int timerId = 0;

 protected:
  void timerEvent(QTimerEvent* event) override;
};

// The one instance, from the component's start hook to its exit hook.
extern Timer* ViewTimer;

constexpr int kViewTimerIntervalMs = 100;
constexpr const char* kViewTimerEvent = "BaseViewTimer";

// Start: create the Timer. Exit: delete it (stopping it) and release the view class registry.
void ViewTimerStartHook();
void ViewTimerExitHook();

ZAZA_MODULE_HOOKS(ViewTimerComponent, ViewTimerStartHook, ViewTimerExitHook)
