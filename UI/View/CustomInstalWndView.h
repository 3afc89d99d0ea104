// The custom-install window: installation directory, desktop-icon choice, agreement link, and the
// progress of an installation (also the progress window of quick install).
#pragma once

#include <QVariant>

#include <functional>
#include <string>

#include "UI/View/BaseWndView.h"

class QQuickItem;

class CustomInstalWndView : public BaseWndView {
  Q_OBJECT

 public:
  explicit CustomInstalWndView(QQuickWindow* window);

  void Initialize() override;

  // The root property "install_dir" (UTF-8); empty without a window.
  std::string GetInstallDir() const;
  void SetInstallDir(const std::string& dir);
  // The root properties "install_target" (where the installation will go, UTF-8) and
  // "install_target_caption" (the sentence before it).
  void SetInstallTarget(const std::string& dir, const std::string& caption);
  void SetAgreementText(const std::string& text);
  // The root property "createshortcuts" (the desktop-icon toggle); false without a window.
  bool GetCreateShortcuts() const;
  void SetCreateShortcuts(bool create);

  // Entering the installing state: "btn_be_enabled" false, then "installing" true; the install
  // button's idle colour is remembered. Leaving it: the reverse order.
  void SetInstalling(bool installing);
  // Back to the idle look after a failed installation: progress 0, the install button's text
  // `idleText` and its remembered colour.
  void ResetProgress(const std::string& idleText);

  // The text shown for a completion ratio: the truncated percentage ("28%" for 0.29). Empty for
  // a ratio that has no meaningful percentage (not finite, or far outside 0..1).
  static std::string PercentText(double process);

  // Told of every change of the folder field, by the user or the installer (not an event of the
  // bus: the document raises no signal for it).
  std::function<void()> installDirChanged;

  QQuickItem* progressBar = nullptr;        // "progress_bar"
  QQuickItem* progressText = nullptr;       // "text_process"
  QQuickItem* installButton = nullptr;      // "btn_install"
  QQuickItem* readAgreementText = nullptr;  // "text_has_read"
  QQuickItem* desktopIconsText = nullptr;   // "text_desktop_icons"
  QQuickItem* pathLabel = nullptr;          // "install_path"
  QQuickItem* agreementLink = nullptr;      // "user_protoco"

 signals:
  // Emitted by the install worker; the connections queue them to the GUI thread.
  void sigInstallProcess(double process);
  void sigInstallEnd();
  void sigInstallError();

 private slots:
  void OnSigInstallProcess(double process);
  void OnsigBtnInstallClicked();
  void OnsigBtnSelectInstallDir();
  void OnsigOpenAgreementPage();
  void OnsigInstallEnd();
  void OnsigInstallError();
  void OnsigBtnCustomCreateDeskIconClicked();
  // Calls installDirChanged when the folder field changes.
  void OnInstallDirChanged();

 private:
  QVariant idleButtonColor;
};
