/*
 * Holds the view timer and its hooks. Each timer event puts kViewTimerEvent on the view event bus
 * with a null sender.
 */
#include "UI/View/Timer.h"

#include "UI/View/BaseWndView.h"
#include "UI/View/ViewEvents.h"

Timer* ViewTimer = nullptr;

Timer::Timer() : QObject(nullptr) {}

Timer::~Timer() { killTimer(timerId); }

void Timer::timerEvent(QTimerEvent*) { DispatchViewEvent(kViewTimerEvent, nullptr); }

void ViewTimerStartHook() { ViewTimer = new Timer; }

void ViewTimerExitHook() {
  delete ViewTimer;
  ViewTimer = nullptr;
  delete ViewClassRegistry;
  ViewClassRegistry = nullptr;
}
