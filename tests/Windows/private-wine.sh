#!/bin/sh
# Runs a Windows program in a Wine prefix of its own whose wineserver starts and ends inside the
# caller's network namespace: Wine's sockets are made by the wineserver, so one started
# elsewhere would connect from another network.
#   private-wine.sh <runner> <prefix> <program> [arguments...]
runner=$1
prefix=$2
shift 2
# A server left by an interrupted run lives in that run's network.
WINEPREFIX=$prefix wineserver -k 2>/dev/null
"$runner" "$@"
status=$?
WINEPREFIX=$prefix wineserver -w
exit $status
