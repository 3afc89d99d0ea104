#include "UI/Ctrl/CustomInstalWndViewCtrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <exception>
#include <functional>
#include <thread>

#include "Framework/StdoutLine.h"
#include "Install/InstallSettings.h"
#include "Install/InstallTransaction.h"
#include "Locale/LanguageChoice.h"
#include "Platform/Windows.h"
#include "UI/Ctrl/ControllerList.h"
#include "UI/View/ViewEvents.h"
#include "UI/View/ViewItems.h"
#include "UI/View/WindowLanguage.h"

std::vector<CustomInstalWndViewCtrl*>* CustomControllers = nullptr;

namespace {
// "自定义界面:创建快捷方式" (custom page: create shortcut), GBK
constexpr const char* kCustomDesktopShortcutLine =
    "\xD7\xD4\xB6\xA8\xD2\xE5\xBD\xE7\xC3\xE6:\xB4\xB4\xBD\xA8\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD";
constexpr const char* kAlertTitle = "ZazaZivezuva";

// Opens the folder browser at the folder handed in `folder` (a wide path).
int CALLBACK OpenAtFolder(HWND window, UINT message, LPARAM, LPARAM folder) {
  if (message == BFFM_INITIALIZED && folder != 0) {
    SendMessageW(window, BFFM_SETSELECTIONW, TRUE, folder);
  }
  return 0;
}

// The folder the field names, or its deepest level that exists (a new folder is usually chosen
// through its parent); empty for a blank field.
std::wstring ExistingFolderOf(const std::string& field) {
  const std::string absolute = AbsoluteInstallDir(field);
  if (absolute.empty()) return std::wstring();
  QString path = QString::fromStdString(absolute);
  while (!QFileInfo(path).isDir()) {
    const QString parent = QFileInfo(path).absolutePath();
    if (parent == path) break;
    path = parent;
  }
  return QDir::toNativeSeparators(path).toStdWString();
}

// Both ways in prepare and show the custom-install window; false (with the line) without a view.
bool PrepareAndShow(CustomInstalWndViewCtrl& controller, const char* missingViewLine) {
  if (controller.mpCustomInstalWndView == nullptr) {
    PrintLine(missingViewLine);
    return false;
  }
  controller.PrepareInstall();
  controller.mpCustomInstalWndView->ShowAndActivate();
  return true;
}
}  // namespace

CustomInstalWndViewCtrl::CustomInstalWndViewCtrl() {
  // Fonts and reading direction first: the window's items take them when they are created.
  ApplyWindowLanguage(ChooseLanguageCode());
  mpCustomInstalWndView =
      static_cast<CustomInstalWndView*>(BaseWndView::Create("CustomInstalWndView"));
  JoinControllerList(CustomControllers, this);
  LoadWindowTexts();
  SetWindowCloseGuard([this] { return AllowWindowClose(); });
  // The final folder shows as the field changes, before the install starts.
  if (mpCustomInstalWndView != nullptr) {
    mpCustomInstalWndView->installDirChanged = [this] { ShowInstallTarget(); };
  }
}

CustomInstalWndViewCtrl::~CustomInstalWndViewCtrl() {
  SetWindowCloseGuard(nullptr);
  // An installation still running is stopped and rolled back before the view it reports to
  // goes away.
  sequence.Stop(false);
  if (worker.joinable()) worker.join();
  LeaveControllerList(CustomControllers, this);
  delete mpCustomInstalWndView;
}

void CustomInstalWndViewCtrl::LoadWindowTexts() {
  CustomInstalWndView* view = mpCustomInstalWndView;
  if (view == nullptr) return;
  texts = std::make_unique<WindowTexts>();
  SetItemText(view->readAgreementText, texts->Get("home_broadcast_agreement_check"));
  SetItemText(view->desktopIconsText, texts->Get("home_install_shortcuts"));
  SetItemText(view->pathLabel, texts->Get("home_install_path"));
  SetItemText(view->progressText, texts->Get("home_install_bt"));
  view->SetAgreementText(texts->Get("home_broadcast_agreement"));
  view->SetRootText("minimizeName", texts->Get("window_minimize"));
  view->SetRootText("closeName", texts->Get("window_close"));
  view->SetRootText("browseName", texts->Get("window_browse"));
  alertText = texts->Get("alert_auto_update_pop");
  alertYesText = texts->Get("alert_yes_bt");
  alertNoText = texts->Get("alert_no_bt");
  cancelQuestionText = texts->Get("install_cancel_question");
  ShowInstallTarget();
}

void CustomInstalWndViewCtrl::HandleViewEvent(BaseWndView*, std::string name) {
  ForEachController(CustomControllers, [&name](CustomInstalWndViewCtrl& controller) {
    if (name == "sigBtnQuickInstallClicked") {
      controller.OnQuickInstall();
    } else if (name == "sigBtnCustomInstallClicked") {
      controller.OnCustomInstall();
    } else if (name == "sigBtnInstallClicked") {
      controller.StartInstall();
    } else if (name == "sigBtnSelectInstallDir") {
      controller.SelectInstallDir();
    } else if (name == "sigInstallEnd") {
      if (controller.mpCustomInstalWndView != nullptr) controller.mpCustomInstalWndView->Close();
    } else if (name == "sigInstallError") {
      std::string failure = controller.TakePendingFailure();
      if (failure.empty()) {
        controller.ShowAlertMessage();
      } else {
        controller.ReportInstallFailure(failure);
      }
    } else if (name == "sigBtnCustomCreateDeskIconClicked") {
      controller.OnCreateDeskIconClicked();
    }
  });
}

void CustomInstalWndViewCtrl::SelectInstallDir() {
  if (mpCustomInstalWndView == nullptr) return;
  BROWSEINFOW info = {};
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_NEWDIALOGSTYLE;
  // Opens where the field points, so that a folder near it is one step away.
  const std::wstring start = ExistingFolderOf(mpCustomInstalWndView->GetInstallDir());
  info.lpfn = OpenAtFolder;
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&info);
  if (folder == nullptr) return;

  wchar_t path[MAX_PATH] = {};
  const bool havePath = SHGetPathFromIDListW(folder, path);
  ILFree(folder);
  if (havePath) mpCustomInstalWndView->SetInstallDir(QString::fromWCharArray(path).toStdString());
}

void CustomInstalWndViewCtrl::ShowInstallTarget() {
  CustomInstalWndView* view = mpCustomInstalWndView;
  if (view == nullptr) return;
  const std::string field = view->GetInstallDir();
  const std::string target = FinalInstallDir(field);
  // Said when the folder is the user's own, so that a folder of the product appears inside it.
  const bool inside = !target.empty() && target != AbsoluteInstallDir(field);
  const char* key = inside ? "home_install_target_inside" : "home_install_target";
  view->SetInstallTarget(target, texts ? texts->Get(key) : std::string());
}

void CustomInstalWndViewCtrl::OnCreateDeskIconClicked() {
  CustomInstalWndView* view = mpCustomInstalWndView;
  if (view == nullptr) return;
  PrintLine(std::string(kCustomDesktopShortcutLine) + (view->GetCreateShortcuts() ? "1" : "0"));
  GetInstallSettings().createDesktopIcon = view->GetCreateShortcuts();
}

void CustomInstalWndViewCtrl::ShowAlertMessage() {
  QMessageBox box;
  box.setWindowTitle(QString::fromLatin1(kAlertTitle));
  box.setText(QString::fromStdString(alertText));
  box.addButton(QString::fromStdString(alertYesText), QMessageBox::YesRole);
  box.addButton(QString::fromStdString(alertNoText), QMessageBox::NoRole);
  box.exec();
}

void CustomInstalWndViewCtrl::OnQuickInstall() {
  if (PrepareAndShow(*this, "Quick Install->mpCustomInstalWndView is nullptr")) StartInstall();
}

void CustomInstalWndViewCtrl::OnCustomInstall() {
  // "Cumstom" as the installer has always written it: scripts match the line.
  PrepareAndShow(*this, "Cumstom Install->mpCustomInstalWndView is nullptr");
}

void CustomInstalWndViewCtrl::PrepareInstall() {
  if (mpCustomInstalWndView == nullptr) return;
  sequence.Prepare();
  const InstallSettings& settings = GetInstallSettings();
  mpCustomInstalWndView->SetCreateShortcuts(settings.createDesktopIcon.load());
  mpCustomInstalWndView->SetInstallDir(settings.installDir);
  // Again when the field kept its text: the folder may have changed since.
  ShowInstallTarget();
}

void CustomInstalWndViewCtrl::StartInstall() {
  CustomInstalWndView* view = mpCustomInstalWndView;
  if (view == nullptr) return;
  // One installation at a time; a failed one (its unpacker released) may be retried.
  if (sequence.Busy()) return;

  view->SetInstalling(true);
  emit view->sigInstallProcess(0.0);

  // Absolute, and never mixed into a folder of the user's own files.
  const std::string dir = FinalInstallDir(view->GetInstallDir());
  if (dir.empty()) {
    ReportInstallFailure(texts ? texts->Get("install_folder_blank") : std::string(), false);
    return;
  }
  if (dir != view->GetInstallDir()) view->SetInstallDir(dir);

  std::string failure;
  ZlibHelper* unpacker = sequence.Start(
      dir, std::bind(&CustomInstalWndViewCtrl::OnInstallProgress, this, std::placeholders::_1),
      failure);
  if (unpacker == nullptr) {
    ReportInstallFailure(failure);
    return;
  }
  worker = std::thread(&CustomInstalWndViewCtrl::RunUnpacker, this, unpacker);
}

void CustomInstalWndViewCtrl::RunUnpacker(void* pointer) {
  auto* helper = static_cast<ZlibHelper*>(pointer);
  if (helper == nullptr) return;
  std::string failure = sequence.Unpack(*helper);
  // A close question still open holds the post-install step until the user answers it: a stop
  // answered after the last item still rolls back.
  if (failure.empty() && sequence.WaitForAnswer()) failure = "Cancelled";
  if (failure.empty()) {
    if (!sequence.ClaimCompletion()) return;
    failure = CompleteInstall();
    if (failure.empty()) return;
  }
  sequence.RollBack(failure);
  // A stop ends the program; the GUI thread is waiting for this thread.
  if (sequence.StopRequested()) return;
  if (mpCustomInstalWndView != nullptr) {
    {
      std::lock_guard<std::mutex> lock(failureMutex);
      pendingFailure = failure;
    }
    emit mpCustomInstalWndView->sigInstallError();
  }
}

void CustomInstalWndViewCtrl::OnInstallProgress(double ratio) {
  if (mpCustomInstalWndView == nullptr) return;
  emit mpCustomInstalWndView->sigInstallProcess(ratio);
  sequence.NoteProgress(ratio);
}

std::string CustomInstalWndViewCtrl::CompleteInstall() {
  const std::string failure = sequence.Complete();
  if (failure.empty() && mpCustomInstalWndView != nullptr) {
    emit mpCustomInstalWndView->sigInstallEnd();
  }
  return failure;
}

bool CustomInstalWndViewCtrl::AllowWindowClose() {
  // Asked once: a second close while the question is open is that question's.
  if (askingToStop) return false;
  if (!sequence.BeginQuestion()) return true;
  askingToStop = true;
  QMessageBox box;
  box.setWindowTitle(QStringLiteral("ZazaZivezuva"));
  box.setText(QString::fromStdString(cancelQuestionText));
  QPushButton* yes =
      box.addButton(QString::fromStdString(alertYesText), QMessageBox::YesRole);
  box.addButton(QString::fromStdString(alertNoText), QMessageBox::NoRole);
  box.exec();
  const bool stop = box.clickedButton() == yes;
  // The stop is set before the held worker goes on.
  sequence.EndQuestion(stop);
  askingToStop = false;
  if (!stop) {
    // Completed while the question was open: the windows it would have closed go now.
    const bool completed = !sequence.Running() && InstallSequence::Completed();
    if (completed) QCoreApplication::quit();
    return completed;
  }
  // The worker stops at the codec library's next call and rolls back before it ends.
  if (worker.joinable()) worker.join();
  QCoreApplication::quit();
  return true;
}

void CustomInstalWndViewCtrl::JoinWorker() {
  if (worker.joinable()) worker.join();
}

std::string CustomInstalWndViewCtrl::TakePendingFailure() {
  std::lock_guard<std::mutex> lock(failureMutex);
  std::string failure;
  failure.swap(pendingFailure);
  return failure;
}

void CustomInstalWndViewCtrl::ReportInstallFailure(const std::string& message, bool failed) {
  CustomInstalWndView* view = mpCustomInstalWndView;
  if (view == nullptr) return;
  // The worker, if any, is done: it reported through a queued signal after its last step.
  if (worker.joinable()) worker.join();
  const FailureReport report = sequence.DescribeFailure(message);
  sequence.Release();

  view->SetInstalling(false);
  view->ResetProgress(texts ? texts->Get("home_install_bt") : std::string());

  // The sentence in the user's language first, what failed second (the file in correct
  // characters and the code), and that nothing changed.
  std::string sentence = texts ? texts->Get(report.key) : std::string();
  if (sentence.empty() && texts) sentence = texts->Get("install_failed");
  if (sentence.empty()) sentence = "Zaza Zivezuva could not be installed.";
  std::string detail = report.detail;
  if (failed) {
    std::string nothing = texts ? texts->Get("install_nothing_changed") : std::string();
    detail += "\n\n" + (nothing.empty() ? "Nothing on your computer was changed." : nothing);
  } else {
    sentence = message;
    detail.clear();
  }
  InstallSequence::LogFailure(message, sentence, report.detail);
  QMessageBox box(failed ? QMessageBox::Critical : QMessageBox::Warning,
                  QStringLiteral("ZazaZivezuva"), QString::fromStdString(sentence));
  box.setInformativeText(QString::fromStdString(detail));
  box.exec();
}

void CustomInstalWndStartHook() {
  RegisterViewEventHandler(CustomInstalWndViewCtrl::HandleViewEvent);
  if (CustomControllers == nullptr) CustomControllers = new std::vector<CustomInstalWndViewCtrl*>;
}

void CustomInstalWndExitHook() {
  delete CustomControllers;
  CustomControllers = nullptr;
}
