/*
 * Wraps the custom-install QML window. Initialize connects the document's signals to slots that
 * put the same names on the view event bus. It also connects the view's own install signals to
 * their handlers and looks up the named items. Getters and setters pass root properties to and
 * from the document. The progress handler turns completion ratios into the bar value, a percentage
 * text and a grey install button, writing only what changes.
 */
#include "UI/View/CustomInstalWndView.h"

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

#include <cmath>

#include "UI/View/AgreementLink.h"
#include "UI/View/ViewEvents.h"
#include "UI/View/ViewItems.h"

namespace {
BaseWndView* CreateCustomInstalWndView(QQuickWindow* window) {
  return new CustomInstalWndView(window);
}
// The comma expression registers the class during static initialisation, so BaseWndView::Create
// can build it for documents named CustomInstalWndView.
[[maybe_unused]] const bool registered =
    (RegisterViewClass("CustomInstalWndView", CreateCustomInstalWndView), true);

constexpr const char* kInstallingButtonColor = "#c8c8c8";
}  // namespace

CustomInstalWndView::CustomInstalWndView(QQuickWindow* window) : BaseWndView() {
  this->window = window;
}

void CustomInstalWndView::Initialize() {
  if (window != nullptr) {
    // These connections are string-based because the signals are declared in the QML document, not
    // in C++.
    connect(window, SIGNAL(sigBtnInstallClicked()), this, SLOT(OnsigBtnInstallClicked()));
    connect(window, SIGNAL(sigBtnSelectInstallDir()), this, SLOT(OnsigBtnSelectInstallDir()));
    connect(window, SIGNAL(sigOpenAgreementPage()), this, SLOT(OnsigOpenAgreementPage()));
    connect(window, SIGNAL(sigBtnCustomCreateDeskIconClicked()), this,
            SLOT(OnsigBtnCustomCreateDeskIconClicked()));
    // A document without the property simply shows no final folder.
    if (window->metaObject()->indexOfSignal("install_dirChanged()") >= 0) {
      connect(window, SIGNAL(install_dirChanged()), this, SLOT(OnInstallDirChanged()));
    }
  }
  // With the default connection type, an emit from a thread other than the view's is queued to the
  // view's thread.
  connect(this, &CustomInstalWndView::sigInstallProcess, this,
          &CustomInstalWndView::OnSigInstallProcess);
  connect(this, &CustomInstalWndView::sigInstallEnd, this, &CustomInstalWndView::OnsigInstallEnd);
  connect(this, &CustomInstalWndView::sigInstallError, this,
          &CustomInstalWndView::OnsigInstallError);

  // An item missing from the document stays null, and the methods that use it skip it.
  progressBar = FindViewItem(window, "progress_bar");
  progressText = FindViewItem(window, "text_process");
  installButton = FindViewItem(window, "btn_install");
  readAgreementText = FindViewItem(window, "text_has_read");
  desktopIconsText = FindViewItem(window, "text_desktop_icons");
  pathLabel = FindViewItem(window, "install_path");
  agreementLink = FindViewItem(window, "user_protoco");
}

std::string CustomInstalWndView::GetInstallDir() const {
  if (window == nullptr) return std::string();
  return window->property("install_dir").toString().toStdString();
}

void CustomInstalWndView::SetInstallDir(const std::string& dir) {
  if (window != nullptr) window->setProperty("install_dir", QVariant(QString::fromStdString(dir)));
}

void CustomInstalWndView::SetInstallTarget(const std::string& dir, const std::string& caption) {
  if (window == nullptr) return;
  window->setProperty("install_target_caption", QVariant(QString::fromStdString(caption)));
  window->setProperty("install_target", QVariant(QString::fromStdString(dir)));
}

void CustomInstalWndView::OnInstallDirChanged() {
  if (installDirChanged) installDirChanged();
}

void CustomInstalWndView::SetAgreementText(const std::string& text) {
  SetItemText(agreementLink, AgreementLinkHtml(text));
}

bool CustomInstalWndView::GetCreateShortcuts() const {
  return window != nullptr && window->property("createshortcuts").toBool();
}

void CustomInstalWndView::SetCreateShortcuts(bool create) {
  if (window != nullptr) window->setProperty("createshortcuts", QVariant(create));
}

void CustomInstalWndView::SetInstalling(bool installing) {
  if (window != nullptr) {
    if (installing) {
      // Disabling the button before marking the window busy, and marking it idle before enabling
      // the button, means the button is never enabled while "installing" is true.
      window->setProperty("btn_be_enabled", QVariant(false));
      window->setProperty("installing", QVariant(true));
    } else {
      window->setProperty("installing", QVariant(false));
      window->setProperty("btn_be_enabled", QVariant(true));
    }
  }
  // The colour is stored only while none is stored yet, so later entries into installing keep the
  // first value.
  if (installing && installButton != nullptr && !idleButtonColor.isValid()) {
    idleButtonColor = installButton->property("color");
  }
}

void CustomInstalWndView::ResetProgress(const std::string& idleText) {
  if (progressBar != nullptr) progressBar->setProperty("value", QVariant(0.0));
  if (progressText != nullptr) SetItemText(progressText, idleText);
  // Without a remembered colour the button keeps whatever colour it has, grey included.
  if (installButton != nullptr && idleButtonColor.isValid()) {
    installButton->setProperty("color", idleButtonColor);
  }
}

std::string CustomInstalWndView::PercentText(double process) {
  const double percent = process * 100;
  // A package of zero size reports 0/0: no number is better than a nonsense one.
  if (!std::isfinite(percent) || std::fabs(percent) >= 2147483647.0) return std::string();
  return std::to_string(static_cast<int>(percent)) + "%";
}

void CustomInstalWndView::OnSigInstallProcess(double process) {
  if (progressBar == nullptr) return;
  const std::string percent = PercentText(process);
  // The bar moves in steps of a thousandth (under a pixel); a report within the same step
  // changes nothing on the screen and is not written, so the window is not drawn again.
  const double shown = progressBar->property("value").toDouble();
  // Example: with 0.4213 shown, a report of 0.4217 is in the same step, 421, so nothing is
  // written; 0.4221 gives step 422 and the bar moves. An empty percentage leaves the bar where it
  // was.
  if (!percent.empty() && std::floor(process * 1000) != std::floor(shown * 1000)) {
    progressBar->setProperty("value", QVariant(process));
  }

  if (progressText == nullptr) return;
  // The text is rewritten on every report that has a percentage, even when it is unchanged.
  if (!percent.empty()) SetItemText(progressText, percent);

  // Only a change is written: every write of a window property may draw a frame, and reports
  // come many times a second.
  const QColor grey(QString::fromLatin1(kInstallingButtonColor));
  // The button turns grey on the first report that reaches this point, including a report without
  // a percentage.
  if (installButton != nullptr && installButton->property("color").value<QColor>() != grey) {
    installButton->setProperty("color", QVariant(grey));
  }
}

// Each slot below repeats its QML signal on the bus under the same name, with this view as the
// sender.
void CustomInstalWndView::OnsigBtnInstallClicked() {
  DispatchViewEvent("sigBtnInstallClicked", this);
}

void CustomInstalWndView::OnsigBtnSelectInstallDir() {
  DispatchViewEvent("sigBtnSelectInstallDir", this);
}

void CustomInstalWndView::OnsigOpenAgreementPage() {
  DispatchViewEvent("sigOpenAgreementPage", this);
}

void CustomInstalWndView::OnsigInstallEnd() { DispatchViewEvent("sigInstallEnd", this); }

void CustomInstalWndView::OnsigInstallError() { DispatchViewEvent("sigInstallError", this); }

void CustomInstalWndView::OnsigBtnCustomCreateDeskIconClicked() {
  DispatchViewEvent("sigBtnCustomCreateDeskIconClicked", this);
}
