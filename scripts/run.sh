#!/usr/bin/env bash
# Builds the program and starts it. On a machine with no display it runs the program
# on a virtual display for a few seconds, saves a screenshot and says where.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEADC_QT=ON >/dev/null
cmake --build build -j "$(nproc)" --target zeadc zeadc-sim

# The program keeps its files (settings, formulas, detail logs, pictures) in the
# folder it runs in.
workdir="${ZEADC_WORKDIR:-$HOME/zeadc}"
mkdir -p "$workdir"
cd "$workdir"
echo "Рабочая папка программы: $workdir"
echo "Без АЦП: запустите в другом терминале $root/build/tools/zeadc-sim/zeadc-sim и"
echo "введите напечатанный им порт в окне «Настройка COM-порта», или включите «Эмуляцию»."

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/src/qt/zeadc"
fi

echo "Нет дисплея: программа запускается на виртуальном дисплее Xvfb с включённой эмуляцией."
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
. "$root/scripts/lib/xvfb.sh"
start_xvfb 1920x1080x24 || { echo "Xvfb не запустился" >&2; exit 1; }
xvfb=$XVFB_PID
trap 'kill $xvfb 2>/dev/null || true' EXIT
"$root/build/src/qt/zeadc" &
app=$!
for _ in $(seq 100); do xdotool search --onlyvisible --name "VED1" >/dev/null 2>&1 && break; sleep 0.1; done
# "Настройка" → "Эмуляция" (its fourth item), chosen as an operator would: open the first
# menu with the mouse, move right, go to the item from the top and take it.
xdotool mousemove 20 8 click 1
xdotool key Right
sleep 0.5
xdotool key Home Down Down Down Return
xdotool mousemove 600 600
sleep 6
mkdir -p "$root/out"
import -window root -crop 1920x420+0+0 "$root/out/zeadc-screen.png"
# Ends the program the way the desktop does at shutdown: its exit runs and writes the settings.
kill -TERM "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo "Снимок экрана сохранён: $root/out/zeadc-screen.png"
