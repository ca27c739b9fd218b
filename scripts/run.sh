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

echo "Нет дисплея: программа запускается на виртуальном дисплее Xvfb на 10 секунд."
# The first free display number: a taken one would make the program fail to connect.
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
display=":$n"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" "$root/build/src/qt/zeadc" &
app=$!
sleep 8
mkdir -p "$root/out"
DISPLAY="$display" import -window root "$root/out/zeadc-screen.png"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo "Снимок экрана сохранён: $root/out/zeadc-screen.png"
