#!/usr/bin/env bash
# Starts or stops the Linux HTTP test server for the Windows tests (a CTest fixture).
#   http-server.sh start <server program> <state folder>
#   http-server.sh stop <state folder>
set -euo pipefail
case $1 in
  start)
    server=$2
    state=$3
    rm -rf "$state"
    mkdir -p "$state"
    # Detached, with no inherited output, so that CTest does not wait for it.
    setsid "$server" "$state/port" </dev/null >"$state/log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
      [ -s "$state/port" ] && { echo "listening on 127.0.0.1:$(cat "$state/port")"; exit 0; }
      sleep 0.1
    done
    echo "the server did not start:" >&2
    cat "$state/log" >&2
    exit 1 ;;
  stop)
    state=$2
    if [ -f "$state/pid" ]; then
      kill "$(cat "$state/pid")" 2>/dev/null || true
      rm -f "$state/pid"
    fi ;;
  *)
    echo "usage: $0 start <server> <state folder> | stop <state folder>" >&2
    exit 2 ;;
esac
