#!/usr/bin/env bash
# The staged Windows installer under Wine, end to end: a custom installation into a folder with
# blanks, through the real 7z.dll, into the real registry, with real
# Windows shortcuts (.lnk files); the product it starts records its start; then the installed
# Uninstall.exe /S removes all of it, while the user's own file beside the folder stays. The
# windows are the installer's own, driven by window documents that press the buttons
# (DAZI_ZAR_ADOR), on Qt's offscreen platform. Checks are made from Linux after Wine has finished
# (wineserver -w).
#
# With the packaging tool, the uninstaller and the product program given, the folder is named
# outside the ANSI code page (Chinese and Arabic letters beside blanks), and so are items of a
# package made for the run from the product program.
#
# usage: InstallerEndToEnd.sh <wine-run.sh> <stage folder> <work folder>
#          [<zaza-package> <Uninstall.exe> <product program>]
set -euo pipefail
run=$(realpath "$1")
stage=$(realpath "$2")
work=$3
package_tool=${4:-}

source "$(dirname "$0")/WineChecks.sh"
# A Windows path as a Linux one.
unix_path() { "$run" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
key='HKCU\Software\Zaza Zivezuva'
value() {  # value <name>: a string of the record, or nothing; exported by regedit (UTF-16), as
  # reg.exe prints in the console's code page.
  local file="$work/record.reg"
  rm -f "$file"
  "$run" regedit /e "$(windows_path "$file")" "HKEY_CURRENT_USER\\Software\\Zaza Zivezuva" >/dev/null 2>&1 || true
  [ -f "$file" ] || return 0
  iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | sed -n "s/^\"$1\"=\"\(.*\)\"$/\1/p" | sed 's/\\\\/\\/g'
}
# A .lnk file: its header size (0x4C), then the shell link class id
# 00021401-0000-0000-C000-000000000046 as stored.
link_header=4c0000000114020000000000c000000000000046
is_shell_link() { [ -f "$1" ] && [ "$(head -c 20 "$1" | od -An -tx1 | tr -d ' \n')" = "$link_header" ]; }

rm -rf "$work"
mkdir -p "$work"
installer="$work/installer"
cp -r "$stage" "$installer"
if [ -n "$package_tool" ]; then
  folder_name="Zaza 直播 ذ"
  item_folder="插件 直播 ذ"
  item_file="说明 ذ.txt"
  user_file="用户 ذ.txt"
  content="$work/content"
  mkdir -p "$content/$item_folder/直播"
  cp "$6" "$content/ZazaZivezuva.exe"
  printf 'codec' > "$content/$item_folder/直播/编解码 ذ.dll"
  printf 'notes' > "$content/$item_file"
  "$package_tool" --uninstaller "$5" "$content" "$installer/Resources/Zaza Zivezuva.zip"
else
  folder_name="Zaza Zivezuva"
  user_file="user notes.txt"
fi
target="$work/Mes programmes/$folder_name"
mkdir -p "$work/Mes programmes" "$work/qml"
printf 'mine' > "$work/Mes programmes/$user_file"
"$run" reg delete "$key" /f >/dev/null 2>&1 || true

# Window documents that choose the custom installation and install into the target folder.
target_js=$(windows_path "$target" | sed 's/\\/\\\\/g')
cat > "$work/qml/QuickInstallWndView.qml" <<'QML'
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    id: root
    objectName: "QuickInstallWndView"
    width: 240; height: 120
    property bool createshortcuts: true
    signal sigBtnQuickInstallClicked()
    signal sigBtnCustomInstallClicked()
    signal sigBtnQuickCreateDeskIconClicked()
    signal sigOpenAgreementPage()
    Timer { interval: 100; running: root.visible; onTriggered: root.sigBtnCustomInstallClicked() }
}
QML
cat > "$work/qml/CustomInstalWndView.qml" <<QML
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    id: root
    objectName: "CustomInstalWndView"
    width: 240; height: 120
    property string install_dir: ""
    property bool createshortcuts: true
    property bool btn_be_enabled: true
    property bool installing: false
    signal sigBtnInstallClicked()
    signal sigBtnSelectInstallDir()
    signal sigOpenAgreementPage()
    signal sigBtnCustomCreateDeskIconClicked()
    Item {
        objectName: "progress_bar"
        property real value: 0
        onValueChanged: console.log("progress " + value)
    }
    Text { objectName: "text_process" }
    Rectangle { objectName: "btn_install" }
    Timer {
        interval: 100; running: root.visible
        onTriggered: { root.install_dir = "$target_js"; root.sigBtnInstallClicked() }
    }
}
QML

echo "--- install"
status=0
# Qt writes a windowed program's messages (the documents' progress lines) to the debugger unless
# told to use standard error.
(cd "$work" && QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QT_FORCE_STDERR_LOGGING=1 \
  DAZI_ZAR_ADOR="$(windows_path "$work/qml/")" \
  timeout 180 "$run" "$(windows_path "$installer/ZazaZivezuvaInstall.exe")" > "$work/install.txt" 2>&1) \
  || status=$?
cat "$work/install.txt"
check "installer exit status" test "$status" -eq 0
check "progress reached 1" grep -q "progress 1$" <(tr -d '\r' < "$work/install.txt")
check "product program unpacked" test -f "$target/ZazaZivezuva.exe"
check "uninstaller and its list unpacked" test -f "$target/Uninstall.exe" -a -f "$target/Uninstall.xml"
if [ -n "$package_tool" ]; then
  check "items named outside the ANSI code page unpacked" \
    test -f "$target/$item_folder/直播/编解码 ذ.dll" -a -f "$target/$item_file"
  check "the list names them in UTF-8" grep -q "^<d>$item_folder"$'\r'"\$" "$target/Uninstall.xml"
fi
install_dir=$(value InstallDir)
check "record names the folder" test "$install_dir" = "$(windows_path "$target")"
start_menu_link=$(value StartMenuLink)
desktop_link=$(value DesktopLink)
check "start-menu shortcut is a shell link" is_shell_link "$(unix_path "$start_menu_link")"
check "desktop shortcut is a shell link" is_shell_link "$(unix_path "$desktop_link")"
uninstall_link="$(dirname "$(unix_path "$start_menu_link")")/Uninstall.lnk"
check "uninstaller shortcut is a shell link" is_shell_link "$uninstall_link"
# The product records its start in the user's data folder; then it is stopped.
launches=
for _ in $(seq 1 200); do
  launches=$(find "$prefix/drive_c/users" -path '*Zaza Zivezuva/launches.log' 2>/dev/null | head -n 1)
  [ -n "$launches" ] && grep -q . "$launches" && break
  sleep 0.1
done
check "product started" test -n "$launches"
"$run" taskkill /f /im ZazaZivezuva.exe >/dev/null 2>&1 || true
wait_for_wine

echo "--- uninstall"
uninstall_silently "$target" "$work/uninstall.txt"
check "uninstaller exit status" test "$status" -eq 0
check "installation folder gone" test ! -e "$target"
check "record gone" bash -c "! \"$run\" reg query '$key' >/dev/null 2>&1"
check "shortcuts gone" test ! -e "$(unix_path "$start_menu_link")" -a ! -e "$uninstall_link" \
  -a ! -e "$(unix_path "$desktop_link")"
check "the user's file beside the folder kept" test -f "$work/Mes programmes/$user_file"
check "installer's folder untouched" test -f "$installer/ZazaZivezuvaInstall.exe" \
  -a -f "$installer/Resources/Zaza Zivezuva.zip"

finish
