#!/usr/bin/env bash
# The layer check itself: a product name planted in a copy of the platform layer is caught, and a
# platform layer without one passes; so is an include of the player's engine planted in one of its
# lower parts.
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
# The player's parts: an include of a part above, in a part or in the files they share, is caught;
# one of a part below passes.
mkdir -p "$work/client/player/pictures" "$work/client/player/engine"
echo '#include "client/player/FFmpeg.h"' > "$work/client/player/pictures/Below.h"
echo '#include "client/player/pictures/Below.h"' > "$work/client/player/engine/Above.h"
bash "$check" "$work" >/dev/null || { echo "parts including only parts below failed the check"; exit 1; }
for planted in client/player/pictures/Planted.h client/player/Planted.h; do
  echo '#include "client/player/engine/Above.h"' > "$work/$planted"
  if bash "$check" "$work" >/dev/null; then
    echo "not caught: $planted includes the engine"
    status=1
  fi
  rm -f "$work/$planted"
done
[ $status -eq 0 ] && echo "the check catches product names and the player's upward includes"
exit $status
