#include "UI/Ctrl/CustomInstalWndViewCtrl.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

#include <iostream>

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

// Opens the folder browser at the folder the field names (its deepest existing level).
int CALLBACK OpenAtFieldFolder(HWND window, UINT message, LPARAM, LPARAM folder) {
  if (message == BFFM_INITIALIZED && folder != 0) {
    SendMessageW(window, BFFM_SETSELECTIONW, TRUE, folder);
  }
  return 0;
}

std::wstring ExistingFolderOf(const std::string& field) {
  if (field.empty()) return std::wstring();
  QDir dir(QString::fromStdString(field));
  while (!dir.exists() && !dir.isRoot()) {
    QString parent = QFileInfo(dir.absolutePath()).absolutePath();
    if (parent == dir.absolutePath()) break;
    dir.setPath(parent);
  }
  return QDir::toNativeSeparators(dir.absolutePath()).toStdWString();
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
  if (CustomInstalWndView* view = mpCustomInstalWndView) {
    // The final folder shows as the field changes, before the install starts.
    view->installDirChanged = [view] {
      view->SetInstallTarget(FinalInstallDir(view->GetInstallDir()));
    };
  }
}

CustomInstalWndViewCtrl::~CustomInstalWndViewCtrl() {
  SetWindowCloseGuard(nullptr);
  // An installation still running is stopped and rolled back before the view it reports to
  // goes away.
  if (unpacker != nullptr && installRunning) unpacker->cancelRequested = true;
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
      CustomInstalWndView* view = controller.mpCustomInstalWndView;
      if (view != nullptr && view->window != nullptr) view->window->close();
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
  const std::wstring start = ExistingFolderOf(mpCustomInstalWndView->GetInstallDir());
  info.lpfn = OpenAtFieldFolder;
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&info);
  if (folder == nullptr) return;

  wchar_t path[MAX_PATH] = {};
  const bool havePath = SHGetPathFromIDListW(folder, path);
  ILFree(folder);
  if (havePath) mpCustomInstalWndView->SetInstallDir(QString::fromWCharArray(path).toStdString());
}

void CustomInstalWndViewCtrl::OnCreateDeskIconClicked() {
  CustomInstalWndView* view = mpCustomInstalWndView;
  if (view == nullptr) return;
  auto createShortcuts = [view] {
    return view->window != nullptr && view->window->property("createshortcuts").toBool();
  };
  std::cout << kCustomDesktopShortcutLine << (createShortcuts() ? "1" : "0") << std::endl;
  GetInstallSettings().createDesktopIcon = createShortcuts();
}

void CustomInstalWndViewCtrl::ShowAlertMessage() {
  QMessageBox box;
  box.setWindowTitle(QString::fromLatin1(kAlertTitle));
  box.setText(QString::fromStdString(alertText));
  box.addButton(QString::fromStdString(alertYesText), QMessageBox::YesRole);
  box.addButton(QString::fromStdString(alertNoText), QMessageBox::NoRole);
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
