# Sourced by the tests that drive the built program from outside on an X display: each
# runs in a temporary folder, and what it started ($pids) ends with it.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
tmp="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
# Says what failed, with every log of the run.
fail() {
  echo "FAIL: $*" >&2
  for log in "$tmp"/*.log; do [ -f "$log" ] && sed "s|^|  $(basename "$log"): |" "$log" >&2; done
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
within() {
  local limit=$(($1 * 10))
  shift
  for ((i = 0; i < limit; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

visible() { xdotool search --onlyvisible --class zeadc | sort; }

# Chooses item $2 (from 0) of top-level menu $1 (from 0) of the window $3 (the main window;
# at the screen's corner when not given) as an operator at the keyboard would: opens the
# first menu with the mouse, moves right to the wanted one, goes to the item from the top
# (separators are passed over) and takes it. Items that windows add to a menu stand after
# the items counted here (only "Выход" follows them), so they move none of these.
menu() {
  local before x0=0 y0=0
  if [ -n "${3:-}" ]; then
    x0="$(xwininfo -id "$3" | sed -n 's/.*Absolute upper-left X: *//p')"
    y0="$(xwininfo -id "$3" | sed -n 's/.*Absolute upper-left Y: *//p')"
  fi
  before="$(visible)"
  xdotool mousemove $((x0 + 20)) $((y0 + 8)) click 1
  for ((k = 0; k < $1; k++)); do xdotool key Right; done
  within 5 bash -c "[ -n \"\$(comm -13 <(echo '$before') <(xdotool search --onlyvisible --class zeadc | sort))\" ]" ||
    fail "menu $1 did not open"
  sleep 0.3
  xdotool key Home
  for ((k = 0; k < $2; k++)); do xdotool key Down; done
  xdotool key Return
}
