#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Does nothing when every package is already present: the names are the ones Debian 12
# installs, so that dpkg knows each of them.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format lld
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-qpa-plugins qt6-svg-dev
  qt6-translations-l10n
  libjpeg-dev zlib1g-dev libasound2-dev libasound2-plugins alsa-utils
  libwmf-dev fonts-urw-base35 libemf2svg-dev poppler-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps x11-utils xdotool libx11-dev imagemagick fonts-liberation fonts-dejavu-core
  socat mosquitto mosquitto-clients libmosquitto-dev libssl-dev openssl nlohmann-json3-dev
  openbox trayer weston xwayland qt6-wayland
  desktop-file-utils man-db dpkg-dev lintian udev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
