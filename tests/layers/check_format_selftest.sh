#!/usr/bin/env bash
# The format check itself: a badly formatted file planted in a small copy of the tree is caught and
# named, a file outside version control is not looked at, and formatted files pass.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check=$here/check_format.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/../../.clang-format" "$work/"
mkdir -p "$work/platform/os" "$work/client/core"
printf '#pragma once\n\nint Twice(int value);\n' > "$work/platform/os/Twice.h"
printf '#include "platform/os/Twice.h"\n\nint Twice(int value) {\n    return 2 * value;\n}\n' > "$work/platform/os/Twice.cpp"
printf 'int  Untracked( ){return 1;}\n' > "$work/client/core/Untracked.cpp"
git -C "$work" init -q && git -C "$work" add .clang-format platform || exit 2
out=$(bash "$check" "$work") || { echo "a formatted tree failed the check:"; echo "$out"; exit 1; }
status=0
plant() {  # FILE CONTENT: a tracked file the check must name
  printf '%s' "$2" > "$work/$1"
  git -C "$work" add "$1"
  if out=$(bash "$check" "$work"); then
    echo "not caught: $1"
    status=1
  elif ! grep -qx "$1" <<< "$out"; then
    echo "caught but not named: $1"
    echo "$out"
    status=1
  fi
  git -C "$work" rm -q --cached "$1" && rm -f "$work/$1"
}
plant client/core/Spaces.cpp $'int  Spaced( int a ){return a;}\n'
plant platform/os/Indent.h $'#pragma once\nstruct Indent {\n  int wrong;\n};\n'
plant client/core/Braces.cpp $'void Braces()\n{\n}\n'
[ $status -eq 0 ] && echo "the check catches and names badly formatted files"
exit $status
