/*
 * Wraps the quick-install QML window. Initialize connects four document signals to slots that
 * repeat them by name on the view event bus. It then looks up the text items the controller fills
 * in. The desktop-icon toggle is read from a root property, and an agreement address exists only
 * when the document has the link item.
 */
#include "UI/View/QuickInstallWndView.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

#include "UI/View/AgreementLink.h"
#include "UI/View/ViewEvents.h"
#include "UI/View/ViewItems.h"

namespace {
BaseWndView* CreateQuickInstallWndView(QQuickWindow* window) {
  return new QuickInstallWndView(window);
}
// Registration during static initialisation lets BaseWndView::Create build this class for
// documents named QuickInstallWndView; the controller's cast relies on it.
[[maybe_unused]] const bool registered =
    (RegisterViewClass("QuickInstallWndView", CreateQuickInstallWndView), true);
}  // namespace

QuickInstallWndView::QuickInstallWndView(QQuickWindow* window) : BaseWndView() {
  this->window = window;
}

void QuickInstallWndView::Initialize() {
  if (window != nullptr) {
    connect(window, SIGNAL(sigBtnQuickInstallClicked()), this, SLOT(OnsigBtnQuickInstallClicked()));
    connect(window, SIGNAL(sigBtnCustomInstallClicked()), this,
            SLOT(OnsigBtnCustomInstallClicked()));
    connect(window, SIGNAL(sigBtnQuickCreateDeskIconClicked()), this,
            SLOT(OnsigBtnQuickCreateDeskIconClicked()));
    connect(window, SIGNAL(sigOpenAgreementPage()), this, SLOT(OnsigOpenAgreementPage()));
  }
  // FindViewItem returns null without a window, so without one every item stays null.
  agreementLink = FindViewItem(window, "user_protoco");
  quickSetupText = FindViewItem(window, "text_quick_setup");
  readAgreementText = FindViewItem(window, "text_has_read");
  desktopIconsText = FindViewItem(window, "text_desktop_icons");
  customInstallText = FindViewItem(window, "text_custom_installation");
}

bool QuickInstallWndView::GetCreateShortcuts() const {
  return window != nullptr && window->property("createshortcuts").toBool();
}

std::string QuickInstallWndView::GetAgreementUrl() const {
  // The address itself does not depend on the item; the item only decides whether there is a link
  // to open.
  return agreementLink != nullptr ? AgreementUrl() : std::string();
}

void QuickInstallWndView::SetAgreementText(const std::string& text) {
  SetItemText(agreementLink, AgreementLinkHtml(text));
}

void QuickInstallWndView::OnsigBtnCustomInstallClicked() {
  DispatchViewEvent("sigBtnCustomInstallClicked", this);
}

void QuickInstallWndView::OnsigBtnQuickInstallClicked() {
  DispatchViewEvent("sigBtnQuickInstallClicked", this);
}

void QuickInstallWndView::OnsigBtnQuickCreateDeskIconClicked() {
  DispatchViewEvent("sigBtnQuickCreateDeskIconClicked", this);
}

void QuickInstallWndView::OnsigOpenAgreementPage() {
  DispatchViewEvent("sigOpenAgreementPage", this);
}
