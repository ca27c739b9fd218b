#!/usr/bin/env bash
# The program's own options, and a start without any display: Russian texts, clear exit
# statuses, one line instead of Qt's abort.
set -euo pipefail
app="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

out="$("$app" --help)" || fail "--help exit status $?"
grep -q "^Использование: zeadc" <<<"$out" || fail "--help: $out"
grep -q "Опрос портов" <<<"$out" || fail "--help does not tell the port steps"
out="$("$app" --version)" || fail "--version exit status $?"
grep -Eq "^zeadc .*версия [0-9]+\.[0-9]+\.[0-9]+$" <<<"$out" || fail "--version: $out"

status=0
"$app" --no-such-option 2>"$tmp/err" >/dev/null || status=$?
[ "$status" -eq 2 ] || fail "an unknown option ended with $status"
grep -q "неизвестный параметр" "$tmp/err" || fail "unknown option: $(cat "$tmp/err")"

# The export for scripts runs without any display.
grep -q "^  --export-csv ФАЙЛ" <<<"$("$app" --help)" || fail "--help does not tell the export"
printf '%s\r\n' "$(printf ' %.0s' {1..99})" x 15.03.08 x x x \
  "$(printf '~%.0s' {1..122})" \
  "00:00:01 | 1,0000 | 1,0000 | 1,0000 | 1,0000 | 1,0000 | 0 | 0 | 0 | 0 | 0 | 1 | 2,0000 | 2,0000 | 2,0000 | 2,0000 | 2,0000" \
  "$(printf '~%.0s' {1..122})" | iconv -f UTF-8 -t CP1251 >"$tmp/day.txt"
out="$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$app" --export-csv "$tmp/day.txt" \
  --preset analysis 2>"$tmp/err")" || fail "--export-csv exit status $?: $(cat "$tmp/err")"
grep -q "^2008-03-15T00:00:01.000[+-][0-9:]*,1,1.0000,1.0000,1.0000,1.0000,1.0000,0,0,0,0,0,1,2.0000," \
  <<<"$out" || fail "--export-csv: $out"
status=0
env -u DISPLAY "$app" --export-csv "$tmp/none.txt" 2>"$tmp/err" >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "--export-csv of a missing file ended with $status"
grep -q "^zeadc: Не удаётся открыть файл" "$tmp/err" || fail "missing file: $(cat "$tmp/err")"
if [ -w /dev/full ]; then
  # A standard output that takes nothing is a failure, not an export.
  status=0
  "$app" --export-csv "$tmp/day.txt" 2>"$tmp/err" >/dev/full || status=$?
  [ "$status" -eq 1 ] || fail "--export-csv into a full disk ended with $status"
  grep -q "^zeadc: Ошибка записи в стандартный вывод" "$tmp/err" || fail "full disk: $(cat "$tmp/err")"
fi
rm -f "$tmp/day.txt"

# No display at all, and a display number that no server holds.
n=400
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
for display in "" ":$n"; do
  status=0
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" "$app" >"$tmp/out" 2>"$tmp/err" ||
    status=$?
  [ "$status" -eq 1 ] || fail "DISPLAY='$display': exit status $status: $(cat "$tmp/err")"
  [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "DISPLAY='$display': $(cat "$tmp/err")"
  grep -q "^zeadc: нет дисплея" "$tmp/err" || fail "DISPLAY='$display': $(cat "$tmp/err")"
done
[ -z "$(ls -A "$tmp" | grep -v '^err$\|^out$')" ] || fail "files were left in the working folder"
echo "startup options: 1 passed, 0 failed"
