#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it and checks what an operator
# gets: the program and simulator, help page, icon, a valid desktop entry whose start
# script runs the program in the working folder, the manual pages, the udev rule with the
# maintainer scripts that reload it, the dependencies, and a package lintian finds clean.
set -euo pipefail
build="$1"
prefix="${2#/}"
source="$3"
version="$4"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB -B "$tmp/out" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack"; }
deb="$(ls "$tmp"/out/zeadc_*.deb)"
root="$tmp/root"
dpkg-deb -x "$deb" "$root"

for f in bin/zeadc bin/zeadc-sim share/zeadc/ZEadc.html share/applications/zeadc.desktop \
         share/icons/hicolor/scalable/apps/zeadc.svg share/man/man1/zeadc.1.gz \
         share/man/man1/zeadc-sim.1.gz libexec/zeadc/zeadc-start lib/udev/rules.d/70-zeadc.rules \
         share/doc/zeadc/copyright share/doc/zeadc/changelog.gz; do
  [ -e "$root/$prefix/$f" ] || fail "missing $prefix/$f"
done
cmp -s "$root/$prefix/lib/udev/rules.d/70-zeadc.rules" "$source/packaging/70-zeadc.rules" ||
  fail "the package's udev rule is not packaging/70-zeadc.rules"
control="$tmp/control"
dpkg-deb -e "$deb" "$control"
for script in postinst postrm; do
  [ -x "$control/$script" ] || fail "no $script"
  cmp -s "$control/$script" "$source/packaging/$script" || fail "$script is not packaging/$script"
done

# Every error and warning lintian knows of; lintian says nothing on a clean package.
lintian_status=0
lintian_out="$(lintian --fail-on error,warning "$deb" 2>&1)" || lintian_status=$?
lintian_out="$(grep -v '^running with root privileges' <<<"$lintian_out" || true)"
[ "$lintian_status" -eq 0 ] && [ -z "$lintian_out" ] || fail "lintian ($lintian_status): $lintian_out"

depends="$(dpkg-deb -f "$deb" Depends)"
for d in libqt6serialport6 libqt6widgets6 libasound2 fonts-liberation qt6-translations-l10n; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

desktop="$root/$prefix/share/applications/zeadc.desktop"
out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
[ -x "$root$exec_line" ] || fail "the desktop entry starts $exec_line, which the package lacks"

# The start script makes and enters the working folder, then starts the program there.
start="$tmp/start"
sed "s|/$prefix/bin/zeadc|$tmp/fake-zeadc|" "$root$exec_line" >"$start"
printf '#!/bin/sh\npwd > "%s/ran-in"\n' "$tmp" >"$tmp/fake-zeadc"
chmod +x "$start" "$tmp/fake-zeadc"
ZEADC_WORKDIR="$tmp/work folder" sh "$start"
[ "$(cat "$tmp/ran-in")" = "$tmp/work folder" ] || fail "the start script ran in $(cat "$tmp/ran-in")"
HOME="$tmp/home" sh "$start"
[ "$(cat "$tmp/ran-in")" = "$tmp/home/zeadc" ] || fail "without ZEADC_WORKDIR it ran in $(cat "$tmp/ran-in")"

# The manual pages render without warnings.
for page in zeadc zeadc-sim; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done

"$root/$prefix/bin/zeadc" --version | grep -q "версия" || fail "--version"
"$root/$prefix/bin/zeadc-sim" --version | grep -q "версия $version" || fail "zeadc-sim --version"
"$root/$prefix/bin/zeadc-sim" --help | grep -q "^Использование: zeadc-sim" || fail "zeadc-sim --help"
if "$root/$prefix/bin/zeadc-sim" --no-such-option 2>"$tmp/sim-err"; then fail "an unknown option was taken"; fi
grep -q "неизвестный параметр" "$tmp/sim-err" || fail "zeadc-sim on an unknown option: $(cat "$tmp/sim-err")"
echo "debian package: 1 passed, 0 failed"
