#!/usr/bin/env bash
# Runs a test program on a virtual X display under the openbox window manager,
# so that its windows get a real frame: with-window-manager.sh PROGRAM [ARGS...]
# The X server picks a free display number itself and holds it with its lock
# (-displayfd), so tests started at the same moment never share or fight over a
# display; it tells the number once it takes connections. The whole run ends
# after 3 minutes.
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/trevolin-wm.XXXXXX")
server=
manager=
cleanup() {
  for pid in $manager $server; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
  3>"$scratch/display" >"$scratch/server.log" 2>&1 &
server=$!
if ! read -r -t 60 number <"$scratch/display"; then
  echo "with-window-manager.sh: the X server did not start" >&2
  cat "$scratch/server.log" >&2
  exit 1
fi
export DISPLAY=":$number"

# The manager's and the program's own settings stay in the scratch folder, apart
# from the user's and from other tests running beside this one.
export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
# A window mapped while the manager is still starting can stay unmanaged and
# never be shown, so the program starts once the manager says it has started.
openbox --sm-disable --startup "touch '$scratch/started'" >"$scratch/manager.log" 2>&1 &
manager=$!
deadline=$((SECONDS + 60))
until [ -e "$scratch/started" ]; do
  if ! kill -0 "$manager" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
    echo "with-window-manager.sh: the window manager did not start" >&2
    cat "$scratch/manager.log" >&2
    exit 1
  fi
  sleep 0.05
done

status=0
QT_QPA_PLATFORM=xcb timeout 180 "$@" || status=$?
if [ "$status" -ne 0 ]; then cat "$scratch/manager.log" >&2; fi
exit "$status"
