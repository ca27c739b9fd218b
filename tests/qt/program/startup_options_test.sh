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
