// Controller of the custom-install window: texts, folder browser, desktop-icon toggle, closing at
// the end, the alert message box; it also runs the installation started from either window.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Install/InstallSequence.h"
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

  // Lets the user pick the installation directory, starting at the field's folder (or its deepest
  // existing level); cancelling changes nothing.
  void SelectInstallDir();
  // Shows where the installation will go for the folder in the field (see FinalInstallDir).
  void ShowInstallTarget();
  void OnCreateDeskIconClicked();
  // Modal box with the localised alert text and its two buttons; the answer is not used.
  void ShowAlertMessage();

  // The install sequence (Install/InstallSequence.h), shown in this window: the window is
  // prepared and shown, then the package is unpacked on a worker thread; once every item is
  // written and checked, CompleteInstall runs there.
  void OnQuickInstall();
  void OnCustomInstall();
  void PrepareInstall();
  void StartInstall();
  void RunUnpacker(void* unpacker);
  void OnInstallProgress(double ratio);
  // Shortcuts, registry record, product launch, then sigInstallEnd (worker thread). Empty on
  // success; otherwise what failed (the installation is then rolled back).
  std::string CompleteInstall();

  // Asked when a window is about to close: outside an installation yes; during one the user is
  // asked whether to stop it, and yes stops the unpacking, rolls back and ends the program.
  bool AllowWindowClose();

  // Returns once the unpacking thread (if one ran) has ended.
  void JoinWorker();

  CustomInstalWndView* mpCustomInstalWndView = nullptr;
  std::string alertText;
  std::string alertYesText;
  std::string alertNoText;
  std::string cancelQuestionText;
  std::unique_ptr<WindowTexts> texts;  // holds the language index

 private:
  // Tells the user what stopped the installation and leaves the installing state, so that the
  // window never stalls silently; the user may try again.
  // `failed` false: not a failure but a refusal before anything changed (the message is then
  // the whole sentence).
  void ReportInstallFailure(const std::string& message, bool failed = true);
  // The failure the worker left for the GUI thread (reported through sigInstallError); empty
  // when the error signal has another origin.
  std::string TakePendingFailure();

  // One installation at a time. The worker is joined, at the latest when the controller goes,
  // so it never outlives the objects it reports to.
  InstallSequence sequence;
  std::thread worker;
  std::mutex failureMutex;
  std::string pendingFailure;
  // Set while the close question is open (GUI thread only; the worker waits on the sequence).
  bool askingToStop = false;
};

// Controllers in creation order; created by the component's start hook.
extern std::vector<CustomInstalWndViewCtrl*>* CustomControllers;

void CustomInstalWndStartHook();
void CustomInstalWndExitHook();

ZAZA_MODULE_HOOKS(CustomInstalWndComponent, CustomInstalWndStartHook, CustomInstalWndExitHook)
