#!/usr/bin/env bash
# Installs the Debian packages the project needs (idempotent) and builds into build/, the one
# build folder scripts/test.sh and scripts/demo.sh share.
#   scripts/setup.sh [TARGET...]    the targets to build (default: everything, tests and benchmarks)
#   scripts/setup.sh --packages     only the packages
#   scripts/setup.sh --build [TARGET...]   only the build
# TAVROLAN_WERROR=ON makes compiler warnings errors (scripts/test.sh); unset keeps the build's choice.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
steps=packages,build
case "${1:-}" in
  --packages) steps=packages; shift ;;
  --build) steps=build; shift ;;
esac
targets=("$@")

packages=(
  build-essential cmake ninja-build pkg-config python3
  firebird3.0-server firebird3.0-utils firebird-dev
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libssl-dev libcurl4-openssl-dev zlib1g-dev libgcrypt20-dev
  libavcodec-dev libavformat-dev libavfilter-dev libswscale-dev libswresample-dev libavdevice-dev
  libavutil-dev libsdl1.2-dev libsdl-mixer1.2-dev
  nginx libnginx-mod-rtmp ffmpeg openssl python3-pyftpdlib qpdf firebird3.0-server-core
  dbus-daemon xvfb sox libxcb1-dev vsftpd xdotool clang-format git imagemagick
  mpv  # the player benchmarks' reference, measured from outside only
)

install_packages() {
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "== installing packages"
  "${sudo_cmd[@]}" apt-get update -q
  # No service may be started by the package scripts: the project runs its own servers.
  policy=/usr/sbin/policy-rc.d
  created_policy=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" > /dev/null
    "${sudo_cmd[@]}" chmod +x "$policy"
    created_policy=1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}"
  [ "$created_policy" = 1 ] && "${sudo_cmd[@]}" rm -f "$policy"
  return 0
}
# (Called as a plain command, so that a failing step ends the script.)
if [[ "$steps" == *packages* ]]; then install_packages; fi
if [[ "$steps" != *build* ]]; then exit 0; fi

echo "== building"
werror=()
[ -z "${TAVROLAN_WERROR:-}" ] || werror=(-DTAVROLAN_WERROR="$TAVROLAN_WERROR")
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${werror[@]}"
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$top/build" -j "$(nproc)" --target "${targets[@]}"
else
  cmake --build "$top/build" -j "$(nproc)"
fi
