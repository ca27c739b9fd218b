#!/usr/bin/env bash
# An operator's first run, from outside: the built program starts in an empty folder on a
# virtual X display, the emulator is switched on from the menu and draws traces, the port
# of the converter simulator is opened in the COM-port window, and the main window is closed
# by the window manager's close message. Then the settings file is in the folder and the
# simulator received the all-off sequence.
set -euo pipefail
app="$1"
sim="$2"
xclose="$3"
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../../../scripts/lib/xvfb.sh"
start_xvfb 1280x800x24 || fail "Xvfb did not start"
pids+=("$XVFB_PID")
within 10 xdpyinfo || fail "Xvfb does not answer"

"$sim" --link "$tmp/adc" --log "$tmp/sim.log" >"$tmp/sim.out" 2>&1 &
pids+=($!)
within 10 test -s "$tmp/sim.out" || fail "the simulator printed no port"
port="$(head -n 1 "$tmp/sim.out")"

mkdir "$tmp/work"
(cd "$tmp/work" && exec "$app") >"$tmp/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
within 20 xdotool search --onlyvisible --name "VED1" || fail "no main window"
main="$(xdotool search --onlyvisible --name "VED1" | head -n 1)"

# The chart part of the screen: left of the field panel, below the tool bar.
chart_pixels() {  # colour
  import -window root "$tmp/shot.png"
  convert "$tmp/shot.png" -crop 1000x280+0+80 +repage -fill black -fuzz 10% +opaque "$1" \
    -fill white -opaque "$1" -format "%[fx:round(mean*w*h)]" info:
}

traces_drawn() {
  for colour in "rgb(0,255,255)" "rgb(255,0,0)" "rgb(255,255,0)"; do
    [ "$(chart_pixels "$colour")" -gt 100 ] || return 1
  done
}
traces_move() {
  import -window root "$tmp/shot.png"
  local moved
  moved="$(compare -metric AE -crop 1000x280+0+80 "$tmp/first.png" "$tmp/shot.png" null: 2>&1 || true)"
  [ "${moved%% *}" -gt 100 ] 2>/dev/null
}

# "Настройка" → "Эмуляция": its fourth item.
menu 1 3
within 20 traces_drawn || fail "no traces in cyan, red and yellow on the chart"
cp "$tmp/shot.png" "$tmp/first.png"
sleep 0.5
within 20 traces_move || fail "the traces do not move"

# "Настройка" → "COM-порт": "Опрос портов", the simulator's port typed in, "Включить порт".
menu 1 0
within 10 xdotool search --onlyvisible --name "COM" || fail "no COM-port window"
com="$(xdotool search --onlyvisible --name "COM" | head -n 1)"
eval "$(xdotool getwindowgeometry --shell "$com")"
xdotool mousemove $((X + 156)) $((Y + 20)) click 1
sleep 0.5
xdotool mousemove $((X + 40)) $((Y + 20)) click 1
xdotool key ctrl+a
xdotool type --delay 5 "$port"
xdotool mousemove $((X + 156)) $((Y + 52)) click 1
# The open port gets the outputs' letters every alarm tick.
within 20 grep -q "^output" "$tmp/sim.log" || fail "the port did not open"

# The close box of the main window, as a window manager delivers it.
"$xclose" "$main"
within 15 bash -c "! kill -0 $app_pid" || fail "the program did not end after the close box"
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"

[ "$(stat -c %s "$tmp/work/ZE_adc.dat" 2>/dev/null)" = 536 ] || fail "no settings file written"
tail -n 6 "$tmp/sim.log" >"$tmp/last6"
printf 'output %d off\n' 1 2 3 4 5 6 | diff - "$tmp/last6" >&2 ||
  fail "the simulator did not receive the all-off sequence last"
echo "operator run: 1 passed, 0 failed"
