// Controller of the quick-install window: texts, the desktop-icon toggle, the agreement page and
// closing at the end of the installation. The install buttons belong to the custom-install
// controller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UI/Ctrl/WindowTexts.h"
#include "UI/View/QuickInstallWndView.h"
#include "UI/View/Timer.h"

class QuickInstallWndViewCtrl {
 public:
  // Creates the (hidden) window, joins the controller list and fills in the texts.
  QuickInstallWndViewCtrl();
  // Leaves the controller list and releases the view; the window stays with the QML engine.
  ~QuickInstallWndViewCtrl();
  QuickInstallWndViewCtrl(const QuickInstallWndViewCtrl&) = delete;
  QuickInstallWndViewCtrl& operator=(const QuickInstallWndViewCtrl&) = delete;

  void LoadWindowTexts();

  // The component's view event handler: every listed controller acts on the names it knows.
  static void HandleViewEvent(BaseWndView* sender, std::string name);

  void OnCreateDeskIconClicked();
  // Opens the agreement page the platform's way (Windows: the shell; Linux: xdg-open); when
  // nothing can open it, a box shows the address to copy.
  void OpenAgreementPage();

  QuickInstallWndView* mpQuickInstallWndView = nullptr;
  std::unique_ptr<WindowTexts> texts;  // holds the language index
};

// Controllers in creation order; created by the component's start hook.
extern std::vector<QuickInstallWndViewCtrl*>* QuickControllers;

void QuickInstallWndStartHook();
void QuickInstallWndExitHook();

ZAZA_MODULE_HOOKS(QuickInstallWndComponent, QuickInstallWndStartHook, QuickInstallWndExitHook)
