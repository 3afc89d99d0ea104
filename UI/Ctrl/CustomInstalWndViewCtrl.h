// Controller of the custom-install window: texts, folder browser, desktop-icon toggle, closing at
// the end, the alert message box; it also runs the installation started from either window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UI/Ctrl/QuickInstallWndViewCtrl.h"
#include "UI/Ctrl/WindowTexts.h"
#include "UI/View/CustomInstalWndView.h"

class CustomInstalWndViewCtrl {
 public:
  // Creates the (hidden) window, joins the controller list and loads the texts.
  CustomInstalWndViewCtrl();
  // Leaves the controller list and releases the view; the window stays with the QML engine.
  ~CustomInstalWndViewCtrl();
  CustomInstalWndViewCtrl(const CustomInstalWndViewCtrl&) = delete;
  CustomInstalWndViewCtrl& operator=(const CustomInstalWndViewCtrl&) = delete;

  void LoadWindowTexts();

  // The component's view event handler. The sender is not examined: the quick-install window's
  // install buttons reach this controller too.
  static void HandleViewEvent(BaseWndView* sender, std::string name);

  // Lets the user pick the installation directory; cancelling changes nothing.
  void SelectInstallDir();
  void OnCreateDeskIconClicked();
  // Modal box with the localised alert text and its two buttons; the answer is not used.
  void ShowAlertMessage();

  // Installation (to be completed with the install sequence).
  void OnQuickInstall();
  void OnCustomInstall();
  void StartInstall();

  CustomInstalWndView* mpCustomInstalWndView = nullptr;
  std::string alertText;
  std::string alertYesText;
  std::string alertNoText;
  std::unique_ptr<WindowTexts> texts;  // holds the language index
};

// Controllers in creation order; created by the component's start hook.
extern std::vector<CustomInstalWndViewCtrl*>* CustomControllers;

void CustomInstalWndStartHook();
void CustomInstalWndExitHook();

ZAZA_MODULE_HOOKS(CustomInstalWndComponent, CustomInstalWndStartHook, CustomInstalWndExitHook)
