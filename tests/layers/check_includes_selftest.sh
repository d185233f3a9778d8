#!/usr/bin/env bash
# The layer check itself: a product name planted in a copy of the platform layer is caught, and a
# platform layer without one passes.
set -u
check="$(cd "$(dirname "$0")" && pwd)/check_includes.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/platform/db"
echo 'struct Params { int port = 3050; };' > "$work/platform/db/Clean.h"
bash "$check" "$work" >/dev/null || { echo "a clean platform layer failed the check"; exit 1; }
status=0
for planted in 'std::string database = "Corvella";' '// opens the Tavrolan settings' \
               'const char* updater = "KXUpdate9";' 'TDoruMod* module = nullptr;' \
               'setenv("TAVROLAN_RUN", "", 1);'; do
  echo "$planted" > "$work/platform/db/Planted.h"
  if bash "$check" "$work" >/dev/null; then
    echo "not caught: $planted"
    status=1
  fi
done
rm -f "$work/platform/db/Planted.h"
[ $status -eq 0 ] && echo "the check catches product names"
exit $status
