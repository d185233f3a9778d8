#!/usr/bin/env bash
# The link rule itself (cmake/TavrolanLibrary.cmake): in a small tree of two layers built with the
# project's own library function, a call from the lower layer into the one above it fails to link
# and is named, and the same tree without that call builds.
#   check_link_selftest.sh TOP [C++ COMPILER]
set -u
top=$1
compiler=${2:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/platform/os" "$work/common"
cat > "$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(LinkRule LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include_directories(\${CMAKE_SOURCE_DIR})
include($top/cmake/TavrolanLibrary.cmake)
add_subdirectory(platform/os)
add_subdirectory(common)
CMAKE
echo 'tavrolan_library(platform_os)' > "$work/platform/os/CMakeLists.txt"
echo 'tavrolan_library(common platform_os)' > "$work/common/CMakeLists.txt"
printf 'int PageSize();\n' > "$work/platform/os/Pages.h"
printf '#include "platform/os/Pages.h"\nint PageSize() { return 4096; }\n' > "$work/platform/os/Pages.cpp"
printf 'int SettingsPages();\n' > "$work/common/Settings.h"
printf '#include "common/Settings.h"\n#include "platform/os/Pages.h"\nint SettingsPages() { return 2 * PageSize(); }\n' \
  > "$work/common/Settings.cpp"

build() { cmake --build "$work/build" 2>&1; }
cmake -S "$work" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" > "$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 2; }
out=$(build) || { echo "the layers without an upward call failed to link:"; echo "$out"; exit 1; }
grep -q 'platform_os_layer_check' <<< "$out" || { echo "no link check of platform_os was built:"; echo "$out"; exit 1; }

# The planted call: the platform layer asks common/ for a value.
printf '#include "common/Settings.h"\nint PlantedUpwardCall() { return SettingsPages(); }\n' \
  > "$work/platform/os/Planted.cpp"
if out=$(build); then
  echo "not caught: a call from platform/os into common linked"
  exit 1
fi
grep -q 'undefined reference to .SettingsPages()' <<< "$out" ||
  { echo "the link failed, but not on the upward call:"; echo "$out"; exit 1; }
# The static library itself still builds: only the link check sees the fault.
cmake --build "$work/build" --target platform_os > /dev/null 2>&1 ||
  { echo "the static library failed as well: the check is not what caught the call"; exit 1; }
echo "the link rule catches an upward call"
