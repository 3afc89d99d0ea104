/*
 * Drives the quick-install window. The constructor sets the window language, creates the view,
 * joins the shared controller list and fills in the texts from the locale table. View events from
 * the bus reach the static handler, which hands each event to every listed controller. Each
 * controller then reacts to the desktop-icon toggle, to the agreement link and to the end of
 * installation. The start hook registers that handler and creates the list the controllers join,
 * and the exit hook releases the list.
 */
#include "UI/Ctrl/QuickInstallWndViewCtrl.h"

#include <QMessageBox>
#include <QString>

#include "Framework/StdoutLine.h"
#include "Install/InstallSettings.h"
#include "Log/Logging.h"
#include "Locale/LanguageChoice.h"
#include "Platform/Windows.h"
#include "UI/Ctrl/ControllerList.h"
#include "UI/View/ViewEvents.h"
#include "UI/View/ViewItems.h"
#include "UI/View/WindowLanguage.h"

// Null before the start hook runs and again after the exit hook has run.
std::vector<QuickInstallWndViewCtrl*>* QuickControllers = nullptr;

namespace {
// "桌面快捷方式" (desktop shortcut), GBK
constexpr const char* kDesktopShortcutLine = "\xD7\xC0\xC3\xE6\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD";
constexpr const char* kAgreementLinePrefix = "........................";
}  // namespace

QuickInstallWndViewCtrl::QuickInstallWndViewCtrl() {
  // Fonts and reading direction first: the window's items take them when they are created.
  ApplyWindowLanguage(ChooseLanguageCode());
  // The cast relies on "QuickInstallWndView" being registered with a factory that builds a
  // QuickInstallWndView. Create returns null without an engine or a matching document, and every
  // member below checks for that.
  mpQuickInstallWndView =
      static_cast<QuickInstallWndView*>(BaseWndView::Create("QuickInstallWndView"));
  if (mpQuickInstallWndView != nullptr) mpQuickInstallWndView->Hide();
  JoinControllerList(QuickControllers, this);
  LoadWindowTexts();
}

QuickInstallWndViewCtrl::~QuickInstallWndViewCtrl() {
  LeaveControllerList(QuickControllers, this);
  delete mpQuickInstallWndView;
}

void QuickInstallWndViewCtrl::LoadWindowTexts() {
  QuickInstallWndView* view = mpQuickInstallWndView;
  if (view == nullptr) return;
  // Each call makes a fresh table, so calling again rereads the file and resolves the language
  // anew.
  texts = std::make_unique<WindowTexts>();
  SetItemText(view->quickSetupText, texts->Get("home_install_direct_bt"));
  SetItemText(view->readAgreementText, texts->Get("home_broadcast_agreement_check"));
  SetItemText(view->desktopIconsText, texts->Get("home_install_shortcuts"));
  SetItemText(view->customInstallText, texts->Get("home_install_custom_bt"));
  view->SetAgreementText(texts->Get("home_broadcast_agreement"));
  view->SetRootText("minimizeName", texts->Get("window_minimize"));
  view->SetRootText("closeName", texts->Get("window_close"));
}

// The sender is ignored: an event from any view reaches every controller in the list, so with two
// controllers both react to it.
void QuickInstallWndViewCtrl::HandleViewEvent(BaseWndView*, std::string name) {
  ForEachController(QuickControllers, [&name](QuickInstallWndViewCtrl& controller) {
    if (name == "sigBtnQuickCreateDeskIconClicked") {
      controller.OnCreateDeskIconClicked();
    } else if (name == "sigOpenAgreementPage") {
      controller.OpenAgreementPage();
    } else if (name == "sigInstallEnd") {
      // Closing goes through the window's close event, so a guard set with SetWindowCloseGuard can
      // still keep the window open.
      if (controller.mpQuickInstallWndView != nullptr) controller.mpQuickInstallWndView->Close();
    }
  });
}

void QuickInstallWndViewCtrl::OnCreateDeskIconClicked() {
  QuickInstallWndView* view = mpQuickInstallWndView;
  if (view == nullptr) return;
  const bool create = view->GetCreateShortcuts();
  GetInstallSettings().createDesktopIcon = create;
  // The line is the constant followed by "1" when the toggle is on and "0" when it is off.
  PrintLine(std::string(kDesktopShortcutLine) + (create ? "1" : "0"));
}

void QuickInstallWndViewCtrl::OpenAgreementPage() {
  if (mpQuickInstallWndView == nullptr) return;
  const std::string address = mpQuickInstallWndView->GetAgreementUrl();
  // The prefixed line is written even when the address is empty.
  PrintLine(kAgreementLinePrefix + address);
  // An empty address means the view found no agreement link item, so nothing is opened.
  if (address.empty()) return;
  const HINSTANCE result =
      ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  const intptr_t code = reinterpret_cast<intptr_t>(result);
  // ShellExecuteA reports success with a value above 32. A value of 32 or less is an error code,
  // for example 2, and leads to the box below.
  if (code > 32) return;

  // Nothing on this machine opens web pages: the user gets the address to copy.
  LogLine(kLogWarning, "UI\\Ctrl\\QuickInstallWndViewCtrl", __LINE__)
      << "Nothing could open the agreement page " << address << " (shell error " << code << ")";
  // Without texts the message is empty and the button reads "OK". Selectable text lets the user
  // copy the address shown as informative text.
  QMessageBox box(QMessageBox::Information, QStringLiteral("ZazaZivezuva"),
                  QString::fromStdString(texts ? texts->Get("error_agreement_unopened")
                                               : std::string()));
  box.setInformativeText(QString::fromStdString(address));
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.addButton(QString::fromStdString(texts ? texts->Get("alert_yes_bt") : std::string("OK")),
                QMessageBox::AcceptRole);
  box.exec();
}

void QuickInstallWndStartHook() {
  RegisterViewEventHandler(QuickInstallWndViewCtrl::HandleViewEvent);
  // The list is created only when none exists, so a second start keeps the controllers already
  // listed.
  if (QuickControllers == nullptr) QuickControllers = new std::vector<QuickInstallWndViewCtrl*>;
}

void QuickInstallWndExitHook() {
  delete QuickControllers;
  QuickControllers = nullptr;
}
