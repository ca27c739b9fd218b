#!/usr/bin/env bash
# The package's udev rule for USB serial adapters, and the maintainer scripts that reload
# it. Where udevadm has "verify" the rule's syntax is checked with it. Then, in a private
# mount namespace (root only), udev runs the rule on made-up devices: a fake /sys holds
# each device, and the host's /dev, /run and rules stay untouched. The maintainer scripts
# run there too, against a udevadm that writes down how it was called.
set -euo pipefail
source="$1"
rule="$source/packaging/70-zeadc.rules"
fail() { echo "FAIL: $*" >&2; exit 1; }
verified=0
if udevadm verify --help >/dev/null 2>&1; then
  out="$(udevadm verify --resolve-names=never "$rule" 2>&1)" || fail "udevadm verify: $out"
  verified=1
fi

if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  [ "$verified" -eq 1 ] && { echo "udev rule: syntax checked; devices need root"; exit 0; }
  echo "SKIP: udevadm has no verify, and a fake device needs root and unshare"
  exit 77
fi

if [ "${ZEADC_IN_NAMESPACE:-}" != 1 ]; then
  ZEADC_IN_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$@"
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
sys="$tmp/sys"
mkdir -p "$sys/bus/usb" "$sys/bus/usb-serial" "$sys/bus/platform" "$sys/class/tty" "$tmp/rules"
cp "$rule" "$tmp/rules/"

# A USB device vendor:product with a serial port KERNEL under its first interface; prints
# the tty's path in /sys.
usb_tty() {
  local n="$1" vid="$2" pid="$3" kernel="$4"
  local usb="$sys/devices/pci0000:00/0000:00:14.0/usb1/1-$n"
  local intf="$usb/1-$n:1.0" tty
  mkdir -p "$intf"
  ln -s "$sys/bus/usb" "$usb/subsystem"
  printf 'MAJOR=189\nMINOR=%s\nDEVNAME=bus/usb/001/00%s\nDEVTYPE=usb_device\nPRODUCT=%s/%s/100\n' \
    "$n" "$n" "$vid" "$pid" >"$usb/uevent"
  echo "$vid" >"$usb/idVendor"
  echo "$pid" >"$usb/idProduct"
  ln -s "$sys/bus/usb" "$intf/subsystem"
  printf 'DEVTYPE=usb_interface\nINTERFACE=255/255/255\n' >"$intf/uevent"
  if [ "${kernel#ttyACM}" != "$kernel" ]; then
    tty="$intf/tty/$kernel"
  else
    mkdir -p "$intf/$kernel"
    ln -s "$sys/bus/usb-serial" "$intf/$kernel/subsystem"
    tty="$intf/$kernel/tty/$kernel"
  fi
  mkdir -p "$tty"
  ln -s "$sys/class/tty" "$tty/subsystem"
  printf 'MAJOR=188\nMINOR=%s\nDEVNAME=%s\n' "$n" "$kernel" >"$tty/uevent"
  echo "/sys${tty#"$sys"}"
}

# The machine's own serial port, on no USB bus.
builtin_tty() {
  local tty="$sys/devices/platform/serial8250/tty/ttyS0"
  mkdir -p "$tty"
  ln -s "$sys/bus/platform" "$sys/devices/platform/serial8250/subsystem"
  ln -s "$sys/class/tty" "$tty/subsystem"
  printf 'MAJOR=4\nMINOR=64\nDEVNAME=ttyS0\n' >"$tty/uevent"
  echo "/sys${tty#"$sys"}"
}

# name, the device's path, and whether the rule takes it (1) or leaves it (0).
cases=(
  "FTDI FT232R|$(usb_tty 1 0403 6001 ttyUSB0)|1"
  "Prolific PL2303|$(usb_tty 2 067b 2303 ttyUSB1)|1"
  "Silicon Labs CP2102|$(usb_tty 3 10c4 ea60 ttyUSB2)|1"
  "WCH CH340|$(usb_tty 4 1a86 7523 ttyUSB3)|1"
  "CDC ACM device|$(usb_tty 5 2341 0043 ttyACM0)|1"
  "an unknown USB serial chip|$(usb_tty 6 1234 5678 ttyUSB4)|0"
  "the built-in serial port|$(builtin_tty)|0"
)

mount --bind "$sys" /sys
mount --bind "$tmp/rules" /etc/udev/rules.d
mount -t tmpfs none /run
mount -t tmpfs none /dev
passed=0
for c in "${cases[@]}"; do
  IFS='|' read -r name path taken <<<"$c"
  out="$(SYSTEMD_DEVICE_VERIFY_SYSFS=0 udevadm test --action=add "$path" 2>&1)" ||
    fail "udevadm test on $name: $out"
  complaints="$(grep '70-zeadc.rules:' <<<"$out" || true)"
  [ -z "$complaints" ] || fail "udev finds fault with the rule: $complaints"
  tags="$(sed -n 's/^TAGS=//p' <<<"$out")"
  ignore="$(sed -n 's/^ID_MM_DEVICE_IGNORE=//p' <<<"$out")"
  if [ "$taken" = 1 ]; then
    [[ "$tags" == *:uaccess:* ]] || fail "$name: not given to the user at the seat (TAGS=$tags)"
    [ "$ignore" = 1 ] || fail "$name: ModemManager is not told to leave it alone"
  else
    [[ "$tags" != *:uaccess:* ]] || fail "$name: taken by the rule (TAGS=$tags)"
    [ -z "$ignore" ] || fail "$name: hidden from ModemManager"
  fi
  passed=$((passed + 1))
done

# The maintainer scripts: udev reloads its rules and replays the adapters' events on
# install and removal, and nothing happens where udev does not run.
mkdir -p "$tmp/bin"
printf '#!/bin/sh\necho "$*" >>"%s/calls"\n' "$tmp" >"$tmp/bin/udevadm"
chmod +x "$tmp/bin/udevadm"
expected="control --reload-rules
trigger --action=change --subsystem-match=tty --sysname-match=ttyUSB* --sysname-match=ttyACM*"
run_script() { rm -f "$tmp/calls"; PATH="$tmp/bin:$PATH" sh "$source/packaging/$1" "$2"; }
mkdir -p /run/udev
for step in "postinst configure" "postrm remove" "postrm purge"; do
  run_script $step
  [ "$(cat "$tmp/calls" 2>/dev/null)" = "$expected" ] || fail "$step called: $(cat "$tmp/calls" 2>/dev/null)"
done
for step in "postrm upgrade" "postinst abort-upgrade"; do
  run_script $step
  [ ! -e "$tmp/calls" ] || fail "$step called udevadm: $(cat "$tmp/calls")"
done
rm -rf /run/udev
run_script postinst configure
[ ! -e "$tmp/calls" ] || fail "without udev running postinst called: $(cat "$tmp/calls")"
passed=$((passed + 1))

echo "udev rule: $passed passed, 0 failed"
