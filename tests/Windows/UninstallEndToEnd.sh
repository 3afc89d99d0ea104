#!/usr/bin/env bash
# The real Uninstall.exe under Wine, run silently (/S) from a real installation folder: the record
# in the user's registry, the listed content and the program file itself must go (the last by the
# real command interpreter), and the folder when nothing is left in it; what the list does not
# name must stay, and so must files at the recorded shortcut paths that are no shortcuts into the
# folder. A run with a read-only listed file must leave everything in place. A second copy in
# another folder removes its own installation only and leaves the record of the first. A folder
# and items named outside the ANSI code page go as completely. Checks are made from Linux after
# Wine has finished (wineserver -w).
#
# usage: UninstallEndToEnd.sh <wine-run.sh> <Uninstall.exe> <work folder>
set -euo pipefail
run=$(realpath "$1")
uninstaller=$(realpath "$2")
work=$3

source "$(dirname "$0")/WineChecks.sh"
reg() { "$run" reg "$@" >/dev/null 2>&1; }
key='HKCU\Software\Zaza Zivezuva'
compat='HKCU\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Compatibility Assistant\Persisted'

rm -rf "$work"
install="$work/Zaza Zivezuva"
mkdir -p "$install/Resources/Images" "$install/Plugins" "$install/Kept"
# The user's own shortcut folders inside the prefix.
"$run" cmd /c exit 0
user_dir=$(ls -d "$prefix/drive_c/users"/*/ | grep -v '/Public/$' | head -n 1)
desktop="${user_dir}Desktop"
start_menu="${user_dir}AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zaza Zivezuva"
mkdir -p "$desktop" "$start_menu"

setup() {
  mkdir -p "$install/Resources/Images" "$install/Plugins" "$install/Kept"
  cp "$uninstaller" "$install/Uninstall.exe"
  printf 'x' > "$install/ZazaZivezuva.exe"
  printf 'x' > "$install/Resources/Images/logo.png"
  printf 'x' > "$install/Resources/readme.txt"
  printf 'x' > "$install/Plugins/a.dll"
  printf 'x' > "$install/Kept/user-notes.txt"
  printf 'x' > "$install/settings.ini"
  printf '<f>ZazaZivezuva.exe\r\n<f>Uninstall.exe\r\n<f>Resources\\Images\\logo.png\r\n<f>Resources\\readme.txt\r\n<d>Plugins\r\n' \
    > "$install/Uninstall.xml"
  printf 'lnk' > "$desktop/ZazaZivezuva.lnk"
  printf 'lnk' > "$start_menu/Uninstall.lnk"
  reg add "$key" /v InstallDir /t REG_SZ /d "$(windows_path "$install")" /f
  reg add "$key" /v DesktopLink /t REG_SZ /d "$(windows_path "$desktop/ZazaZivezuva.lnk")" /f
  reg add "$key" /v StartMenuLink /t REG_SZ \
    /d "$(windows_path "$start_menu/Uninstall.lnk")" /f
  reg add "$key" /v DesktopLinkEnabled /t REG_DWORD /d 1 /f
  reg add "$compat" /f
}

echo "--- a listed file that cannot be removed: nothing else changes"
setup
chmod a-w "$install/ZazaZivezuva.exe"
uninstall_silently "$install" "$work/failed-run.txt" "$install"
failed_status=$status
check "failure line printed" grep -q "Delete Install Dir Failed!" "$work/failed-run.txt"
check "failure exit status" test "$failed_status" -eq 1
check "failure told in words" grep -q "ZazaZivezuva.exe is in use by another program or is read-only" \
  "$work/failed-run.txt"
check "record kept" reg query "$key" /v InstallDir
check "list kept" test -f "$install/Uninstall.xml"
check "shortcuts kept" test -f "$desktop/ZazaZivezuva.lnk" -a -f "$start_menu/Uninstall.lnk"
check "program kept" test -f "$install/Uninstall.exe"
check "read-only file kept" test -f "$install/ZazaZivezuva.exe"
chmod u+w "$install/ZazaZivezuva.exe"

echo "--- success"
setup
uninstall_silently "$install" "$work/run.txt"
check "success exit status" test "$status" -eq 0
check "success line printed" grep -q "Delete Install Dir Sucess!" "$work/run.txt"
check "listed directory gone" test ! -e "$install/Plugins"
check "listed files gone" test ! -e "$install/ZazaZivezuva.exe" -a ! -e "$install/Resources/readme.txt" \
  -a ! -e "$install/Resources/Images"
check "unlisted content kept" test -f "$install/Kept/user-notes.txt" -a -f "$install/settings.ini"
check "installation folder kept" test -d "$install"
check "list gone" test ! -e "$install/Uninstall.xml"
check "no-shortcut files at the recorded paths kept" \
  test -f "$desktop/ZazaZivezuva.lnk" -a -f "$start_menu/Uninstall.lnk"
check "registry key gone" bash -c "! \"$run\" reg query '$key' >/dev/null 2>&1"
program_value=$(windows_path "$install/Uninstall.exe")
check "compatibility record of the removed program gone" \
  bash -c "! \"$run\" reg query '$compat' 2>/dev/null | grep -qiF '$program_value'"
check "program file deleted by the command interpreter" test ! -e "$install/Uninstall.exe"

echo "--- a second copy in another folder removes its own installation only"
setup
rm -f "$install/Kept/user-notes.txt" "$install/settings.ini"
rmdir "$install/Kept"
other="$work/Other Place/Zaza Zivezuva"
rm -rf "$work/Other Place"
mkdir -p "$other/Plugins"
cp "$uninstaller" "$other/Uninstall.exe"
printf 'x' > "$other/ZazaZivezuva.exe"
printf 'x' > "$other/Plugins/b.dll"
printf '<f>ZazaZivezuva.exe\r\n<f>Uninstall.exe\r\n<d>Plugins\r\n' > "$other/Uninstall.xml"
uninstall_silently "$other" "$work/other-run.txt"
check "second copy: exit status" test "$status" -eq 0
check "second copy: its folder gone, program deleted by the command interpreter" \
  test ! -e "$other"
check "second copy: the first installation untouched" \
  test -f "$install/ZazaZivezuva.exe" -a -f "$install/Plugins/a.dll" -a -f "$install/Uninstall.xml" \
  -a -f "$install/Uninstall.exe"
check "second copy: the record of the first kept" reg query "$key" /v InstallDir

echo "--- the first copy then removes its installation, its record and its folder"
uninstall_silently "$install" "$work/first-run.txt"
check "first copy: exit status" test "$status" -eq 0
check "first copy: record gone" bash -c "! \"$run\" reg query '$key' >/dev/null 2>&1"
check "first copy: emptied folder gone with the program" test ! -e "$install"

echo "--- a folder and items named outside the ANSI code page"
wide="$work/Zaza 直播 ذ"
mkdir -p "$wide/插件 ذ/直播" "$start_menu"
cp "$uninstaller" "$wide/Uninstall.exe"
printf 'x' > "$wide/ZazaZivezuva.exe"
printf 'x' > "$wide/插件 ذ/直播/编解码 ذ.dll"
printf 'x' > "$wide/说明 ذ.txt"
printf '<f>ZazaZivezuva.exe\r\n<f>Uninstall.exe\r\n<d>插件 ذ\r\n<f>说明 ذ.txt\r\n' > "$wide/Uninstall.xml"
printf 'x' > "$work/用户 ذ.txt"
reg add "$key" /v InstallDir /t REG_SZ /d "$(windows_path "$wide")" /f
reg add "$key" /v StartMenuLink /t REG_SZ /d "$(windows_path "$start_menu/ZazaZivezuva.lnk")" /f
uninstall_silently "$wide" "$work/wide-run.txt"
check "wide names: exit status" test "$status" -eq 0
check "wide names: listed items gone" test ! -e "$wide/插件 ذ" -a ! -e "$wide/说明 ذ.txt" \
  -a ! -e "$wide/ZazaZivezuva.exe"
check "wide names: record gone" bash -c "! \"$run\" reg query '$key' >/dev/null 2>&1"
check "wide names: emptied folder gone with the program" test ! -e "$wide"
check "wide names: the user's file beside it kept" test -f "$work/用户 ذ.txt"

finish
