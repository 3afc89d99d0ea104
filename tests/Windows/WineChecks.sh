# Sourced by the Windows end-to-end scripts, after `run` names the build's wine-run.sh: the
# build's Wine prefix, a check that counts failures, waiting for Wine, and paths as Windows
# programs see them (Wine's Z: drive is the Unix root).
# Wine reads the arguments and paths it is given in the Unix charset: UTF-8, so that names
# outside ASCII reach the Windows programs whole.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
prefix=$(sed -n "s/^export WINEPREFIX='\(.*\)'$/\1/p" "$run")
export WINEPREFIX=$prefix
failures=0
check() {  # check <description> <command...>
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
wait_for_wine() { timeout 120 wineserver -w; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# uninstall_silently <installation folder> <output file> [working folder]: its Uninstall.exe /S
# (from $work unless given), Wine waited for, the output shown; the exit status in $status.
uninstall_silently() {
  status=0
  (cd "${3:-$work}" && "$run" "$(windows_path "$1/Uninstall.exe")" /S > "$2" 2>&1) || status=$?
  wait_for_wine
  cat "$2"
}
# The end of a script: its result from the checks.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
