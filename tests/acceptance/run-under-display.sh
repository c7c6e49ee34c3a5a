#!/usr/bin/env bash
# Runs a command under a virtual display with an accessibility bus, the way a screen reader sees
# the program:  run-under-display.sh COMMAND [ARGS...]
# HOME and XDG folders point at a temporary folder, so the run never touches the real home.
set -euo pipefail

if [[ -z "${VELMOZ_UNDER_DISPLAY:-}" ]]; then
  home=$(mktemp -d /tmp/velmoz-acceptance-XXXXXX)
  trap 'rm -rf "$home"' EXIT
  mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
         XDG_CACHE_HOME=$home/.cache XDG_STATE_HOME=$home/.local/state XDG_RUNTIME_DIR=$home/runtime
  export VELMOZ_UNDER_DISPLAY=1
  # xvfb-run waits for the display; dbus-run-session gives the run a session bus of its own.
  # -noreset: the server stays up when its last client goes (the accessibility bus launcher
  # closes its connection early), so the program can always connect.
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" dbus-run-session -- "$0" "$@"
  exit $?
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill $launcher 2>/dev/null || true' EXIT
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=0
"$@"
