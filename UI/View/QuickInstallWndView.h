// The quick-install window: one-click install, the way to custom install, the desktop-icon
// toggle and the agreement link.
#pragma once

#include <string>

#include "UI/View/BaseWndView.h"

class QQuickItem;

class QuickInstallWndView : public BaseWndView {
  Q_OBJECT

 public:
  explicit QuickInstallWndView(QQuickWindow* window);

  void Initialize() override;

  // The agreement page's address; empty when the document has no agreement link.
  std::string GetAgreementUrl() const;
  void SetAgreementText(const std::string& text);
  // The root property "createshortcuts" (the desktop-icon toggle); false without a window.
  bool GetCreateShortcuts() const;

  QQuickItem* agreementLink = nullptr;           // "user_protoco"
  QQuickItem* quickSetupText = nullptr;          // "text_quick_setup"
  QQuickItem* readAgreementText = nullptr;       // "text_has_read"
  QQuickItem* desktopIconsText = nullptr;        // "text_desktop_icons"
  QQuickItem* customInstallText = nullptr;       // "text_custom_installation"

 private slots:
  void OnsigBtnCustomInstallClicked();
  void OnsigBtnQuickInstallClicked();
  void OnsigBtnQuickCreateDeskIconClicked();
  void OnsigOpenAgreementPage();
};
