#!/usr/bin/env bash
# The built program on the desktops operators run, each started and ended here:
# - openbox on Xvfb, no tray host: the frames are placed by the rules (the main window's
#   frame spans the screen, the indicators stand under it, a settings window's frame sits
#   60 pixels above the bottom, centred), a dialog opened over the indicators is the window
#   shown where it stands, and the indicators stay above another program's window; "Свернуть
#   окно" leaves a stand-in icon that says once where the window went and brings it back;
# - the same with a tray host (trayer) started and ended while the program runs: the icon
#   moves into the tray and back into the stand-in, and a click on either brings the window
#   back;
# - weston's headless backend: with XWayland the program runs on X11 and its tray command
#   leaves the stand-in; on Wayland, chosen by QT_QPA_PLATFORM or offered alone, it runs
#   and ends by SIGTERM, settings written.
set -euo pipefail
app="$1"
xclose="$2"
windowat="$3"
xclick="$4"
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../../../scripts/lib/xvfb.sh"

W=1280
H=800
kStandIn="ЗЕ-VED1 — значок"

start_program() {
  rm -rf "$tmp/work"
  mkdir "$tmp/work"
  (cd "$tmp/work" && exec "$app") >"$tmp/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  within 20 xdotool search --onlyvisible --name "зелонский" || fail "no main window"
  main="$(xdotool search --onlyvisible --name "зелонский" | head -n 1)"
}

end_program() {
  "$xclose" "$main"
  within 15 bash -c "! kill -0 $app_pid" || fail "the program did not end after the close box"
  local status=0
  wait "$app_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# The place and size of window $1 on the screen: X Y WIDTH HEIGHT (xdotool counts a
# window manager's frame twice).
geometry() {
  local info
  info="$(xwininfo -id "$1")"
  X="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
  Y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
  WIDTH="$(sed -n 's/.*Width: *//p' <<<"$info")"
  HEIGHT="$(sed -n 's/.*Height: *//p' <<<"$info")"
}

# The outer frame of window $1: FX FY FW FH, from the client's place and the frame extents
# the window manager put on it (none without one).
frame() {
  local l=0 r=0 t=0 b=0 extents
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')"
  [ -n "$extents" ] && IFS=, read -r l r t b <<<"$extents"
  geometry "$1"
  FX=$((X - l)) FY=$((Y - t)) FW=$((WIDTH + l + r)) FH=$((HEIGHT + t + b))
}

shown() { xdotool search --onlyvisible --class zeadc | grep -qx "$1"; }
hidden() { ! shown "$1"; }
standin() { xdotool search --onlyvisible --name "$kStandIn" | head -n 1; }
standin_shown() { [ -n "$(standin)" ]; }
# The windows named like the main window other than it: the program's boxes.
boxes() { xdotool search --onlyvisible --name "зелонский" | grep -vx "$main" || true; }
click_middle() {
  geometry "$1"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
}
# With SHOTS naming a folder, a picture of the screen goes there under the name $1.
shot() {
  [ -n "${SHOTS:-}" ] || return 0
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    (cd "$tmp" && rm -f wayland-screenshot*.png && weston-screenshooter &&
      mv wayland-screenshot*.png "$SHOTS/$1.png") || true
  else
    import -window root "$SHOTS/$1.png" || true
  fi
}
# Round half to even of $1 / 2.
half_even() { local q=$(($1 / 2)); if (($1 % 2 != 0 && q % 2 != 0)); then q=$((q + 1)); fi; echo "$q"; }

# "Индикаторы": "Главное окно", "Свернуть окно", then the five channels. Prints the
# indicator's window, the one window more shown once the menu has closed.
indicator() {
  local before
  before="$(visible)"
  menu 2 $((1 + $1)) "$main"
  one_more() { [ "$(comm -13 <(echo "$before") <(visible) | wc -l)" -eq 1 ]; }
  within 5 one_more || fail "indicator $1 did not show"
  comm -13 <(echo "$before") <(visible)
}

to_tray() { menu 2 1 "$main"; within 10 hidden "$main" || fail "the main window did not hide"; }

# --- openbox, no tray host ---------------------------------------------------------------
start_xvfb ${W}x${H}x24 || fail "Xvfb did not start"
pids+=("$XVFB_PID")
within 10 xdpyinfo || fail "Xvfb does not answer"
openbox --startup true >"$tmp/openbox.log" 2>&1 &
pids+=($!)
within 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || fail "openbox did not start"

start_program
framed() { frame "$main" && [ "$FX" -eq 0 ] && [ "$FY" -eq 0 ] && [ "$FW" -eq "$W" ] && [ "$FH" -gt 387 ]; }
within 10 framed || fail "the main window's frame is at $FX,$FY, $FW x $FH, not at 0,0 and $W wide"
main_bottom=$((FY + FH))

# Indicators 1 and 3 under the main window's frame, at the start of their fifths.
declare -A ind
for k in 1 2 3 4 5; do ind[$k]="$(indicator $k)"; done
for k in 1 3; do
  frame "${ind[$k]}"
  want_left=$(((W * (k - 1) + 2) / 5))
  [ "$FY" -eq "$main_bottom" ] && [ "$FX" -eq "$want_left" ] ||
    fail "indicator $k stands at $FX,$FY, not at $want_left,$main_bottom under the main window's frame"
done

# "Настройка" → "Сигнализация" (the seventh item): its frame low in the middle.
menu 1 6 "$main"
within 10 xdotool search --onlyvisible --name "сигнализации" || fail "no alarm window"
alarm="$(xdotool search --onlyvisible --name "сигнализации" | head -n 1)"
placed_low() {
  frame "$alarm"
  [ "$FY" -eq $((H - FH - 60)) ] && [ "$FX" -eq "$(half_even $((W - FW)))" ]
}
within 10 placed_low || fail "the alarm window's frame is at $FX,$FY ($FW x $FH), not at $(half_even $((W - FW))),$((H - FH - 60))"
"$xclose" "$alarm"
within 10 hidden "$alarm" || fail "the alarm window did not close"

# A dialog that opens over the indicators stands above them: "Сохранить" in the tool bar
# (the ninth button), whose file dialog comes up over the main window and reaches below it.
geometry "$main"
xdotool mousemove $((X + 8 + 48 * 8 + 20)) $((Y + 46)) click 1
within 10 xdotool search --onlyvisible --name "Сохранить график" || fail "no save dialog"
dialog="$(xdotool search --onlyvisible --name "Сохранить график" | head -n 1)"
frame "$dialog"
dx=$FX dy=$FY dw=$FW dh=$FH
covered=0
for k in 1 2 3 4 5; do
  frame "${ind[$k]}"
  # The middle of where the indicator and the dialog overlap.
  left=$((FX > dx ? FX : dx)) right=$((FX + FW < dx + dw ? FX + FW : dx + dw))
  top=$((FY > dy ? FY : dy)) bottom=$((FY + FH < dy + dh ? FY + FH : dy + dh))
  ((left < right && top < bottom)) || continue
  covered=$((covered + 1))
  at="$("$windowat" $(((left + right) / 2)) $(((top + bottom) / 2)))"
  [ "$at" -eq "$dialog" ] || fail "indicator $k shows above the save dialog"
done
[ "$covered" -gt 0 ] || fail "the save dialog ($dx,$dy $dw x $dh) overlaps no indicator; the test shows nothing"
shot openbox-dialog
"$xclose" "$dialog"
within 10 hidden "$dialog" || fail "the save dialog did not close"

# Another program's window over the indicators leaves them on top.
frame "${ind[1]}"
xlogo -geometry 300x200+0+$((FY - 50)) &
pids+=($!)
within 10 xdotool search --onlyvisible --name xlogo || fail "xlogo did not show"
at="$("$windowat" $((FX + 20)) $((FY + FH / 2)))"
[ "$at" -eq "${ind[1]}" ] || fail "another program's window covers indicator 1"

# No tray host: the stand-in, told once, and a click on it brings the window back.
to_tray
within 10 standin_shown || fail "no stand-in for the tray icon on a desktop without a tray"
within 10 bash -c "[ -n \"\$(xdotool search --onlyvisible --name 'зелонский' | grep -vx $main)\" ]" ||
  fail "the program did not say where the window went"
notice="$(boxes | head -n 1)"
shot openbox-no-tray
"$xclose" "$notice"
within 10 bash -c "[ -z \"\$(xdotool search --onlyvisible --name 'зелонский' | grep -vx $main)\" ]" ||
  fail "the notice did not close"
click_middle "$(standin)"
within 10 shown "$main" || fail "a click on the stand-in did not bring the main window back"
within 10 bash -c "! xdotool search --onlyvisible --name '$kStandIn'" || fail "the stand-in stayed after the window came back"

# A tray host that starts while the icon is shown takes the icon.
to_tray
within 10 standin_shown || fail "no stand-in the second time"
[ -z "$(boxes)" ] || fail "the program said again where the window went"
trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 32 \
  >"$tmp/trayer.log" 2>&1 &
trayer_pid=$!
pids+=("$trayer_pid")
within 10 bash -c "! xdotool search --onlyvisible --name '$kStandIn'" ||
  fail "the stand-in stayed when a tray host started"
# The program's window embedded in the tray host's.
tray_icon() {
  local t
  for t in $(xdotool search --class trayer); do
    xwininfo -tree -id "$t" | sed -n 's/^ *\(0x[0-9a-f]*\) .*("zeadc" .*/\1/p' | head -n 1 | grep . && return 0
  done
  return 1
}
within 10 tray_icon || fail "no icon in the tray host"
icon_drawn() {
  import -window "$(tray_icon)" "$tmp/icon.png" &&
    [ "$(convert "$tmp/icon.png" -format %k info:)" -gt 2 ]
}
within 10 icon_drawn || fail "the icon in the tray host is blank"
shot openbox-trayer
click_middle "$(tray_icon)"
within 10 shown "$main" || fail "a click on the tray icon did not bring the main window back"

# A tray host that ends while the icon is shown leaves the stand-in.
to_tray
within 10 tray_icon || fail "no icon in the tray host the second time"
kill "$trayer_pid"
within 10 standin_shown || fail "no stand-in after the tray host ended"
click_middle "$(standin)"
within 10 shown "$main" || fail "a click on the stand-in did not bring the main window back"
end_program
kill "$XVFB_PID"

# --- weston: XWayland, then Wayland alone -----------------------------------------------
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Pictures of the screen need weston's debugging protocol.
weston --backend=headless-backend.so --socket=zeadc-test --xwayland --no-config ${SHOTS:+--debug} \
  --width=$W --height=$H --use-pixman --log="$tmp/weston.log" &
pids+=($!)
within 20 grep -q "xserver listening on display" "$tmp/weston.log" || fail "weston did not start XWayland"
export DISPLAY="$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$tmp/weston.log" | head -n 1)"
export WAYLAND_DISPLAY=zeadc-test
within 20 xdpyinfo || fail "XWayland does not answer on $DISPLAY"

# Both offered: the program's windows are X11 windows. The headless backend has no input
# devices, so the clicks are sent to the windows: "Свернуть в трей", the fourteenth tool
# button, then the stand-in.
start_program
if [ -n "${SHOTS:-}" ]; then
  # The indicators by their toggles beside the channel values, and the save dialog.
  geometry "$main"
  for k in 1 2 3 4 5; do "$xclick" "$main" $((WIDTH - 59)) $((96 + 24 * (k - 1))); done
  "$xclick" "$main" $((8 + 48 * 8 + 20)) 46
  within 10 xdotool search --onlyvisible --name "Сохранить график" || fail "no save dialog under weston"
  dialog="$(xdotool search --onlyvisible --name "Сохранить график" | head -n 1)"
  shot weston-dialog
  "$xclose" "$dialog"
  within 10 hidden "$dialog" || fail "the save dialog did not close under weston"
fi
"$xclick" "$main" $((8 + 48 * 13 + 20)) 46
within 10 hidden "$main" || fail "the main window did not hide under weston"
within 10 standin_shown || fail "no stand-in for the tray icon under weston"
shot weston-no-tray
"$xclick" "$(standin)" 10 10
within 10 shown "$main" || fail "a click on the stand-in did not bring the main window back under weston"
end_program

# On Wayland itself, where it is the only platform offered ($1 = "alone"), where the X
# server named is gone ("stale-x") or where the operator chose it ("chosen"): the program
# runs there and ends as a logout ends it.
run_on_wayland() {
  local status=0
  rm -rf "$tmp/work"
  mkdir "$tmp/work"
  if [ "$1" = alone ]; then
    (cd "$tmp/work" && DISPLAY= WAYLAND_DEBUG=client exec "$app") >"$tmp/wayland.log" 2>&1 &
  elif [ "$1" = stale-x ]; then
    # A DISPLAY left from another session, whose X server is gone: Wayland is still offered.
    local n=400
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    (cd "$tmp/work" && DISPLAY=":$n" WAYLAND_DEBUG=client exec "$app") >"$tmp/wayland.log" 2>&1 &
  else
    (cd "$tmp/work" && QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client exec "$app") \
      >"$tmp/wayland.log" 2>&1 &
  fi
  app_pid=$!
  pids+=("$app_pid")
  within 20 grep -q 'xdg_toplevel@[0-9]*\.set_title("ЗЕ-VED1 зелонский АЦП")' "$tmp/wayland.log" ||
    fail "no main window on Wayland ($1)"
  if [ "$1" = chosen ]; then
    ! xdotool search --name "зелонский" >/dev/null || fail "the chosen platform was not used"
  fi
  shot "wayland-$1"
  kill -TERM "$app_pid"
  within 15 bash -c "! kill -0 $app_pid" || fail "the program did not end on SIGTERM on Wayland"
  wait "$app_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status on Wayland ($1)"
  [ "$(stat -c %s "$tmp/work/ZE_adc.dat" 2>/dev/null)" = 536 ] ||
    fail "no settings file written on Wayland ($1)"
}
run_on_wayland chosen
run_on_wayland alone
run_on_wayland stale-x
echo "desktop matrix: openbox without and with a tray host, weston with XWayland and alone: passed"
