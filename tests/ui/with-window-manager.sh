#!/usr/bin/env bash
# Runs a test program on a virtual X display under the openbox window manager,
# so that its windows get a real frame: with-window-manager.sh PROGRAM [ARGS...]
# The program waits for the manager itself; the whole run ends after 3 minutes.
set -euo pipefail
exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" bash -c '
  openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  status=0
  QT_QPA_PLATFORM=xcb timeout 180 "$@" || status=$?
  kill "$manager" 2>/dev/null || true
  wait "$manager" 2>/dev/null || true
  exit "$status"
' with-window-manager "$@"
