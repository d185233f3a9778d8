#!/usr/bin/env bash
# The include-circle check itself: a door that includes a screen and a circle of two screens, each
# planted in a small tree of its own, are caught; the same tree without them passes.
set -u
check="$(cd "$(dirname "$0")" && pwd)/check_include_circles.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/client/screens/billing" "$work/client/video"
cat > "$work/client/screens/Navigator.cpp" <<'CODE'
#include "client/screens/Navigator.h"
#include "client/core/ScreenArrival.h"
#include "client/screens/NavigationRules.h"
CODE
echo '#include "client/core/ScreenNames.h"' > "$work/client/screens/Navigator.h"
echo '#include "client/screens/Navigator.h"' > "$work/client/screens/billing/LedgerFrmU.cpp"
echo '#include "platform/ui/Form.h"' > "$work/client/video/BookmarkDescFrmU.cpp"
printf '#include "client/video/BookmarkDescFrmU.h"\n#include "client/screens/billing/LedgerFrmU.h"\n' \
  > "$work/client/video/VODFrmU.cpp"
bash "$check" "$work" >/dev/null || { echo "a tree without circles failed the check"; exit 1; }
status=0
plant() {  # file, include line: caught when added, removed again afterwards
  cp "$work/$1" "$work/$1.kept"
  echo "$2" >> "$work/$1"
  if bash "$check" "$work" >/dev/null; then
    echo "not caught: $2 in $1"
    status=1
  fi
  mv "$work/$1.kept" "$work/$1"
}
plant client/screens/Navigator.cpp '#include "client/screens/billing/LedgerFrmU.h"'
plant client/screens/Navigator.cpp '#  include "client/video/VODFrmU.h"'
# The highlight box calling the archive screen back: a circle of two units.
plant client/video/BookmarkDescFrmU.cpp '#include "client/video/VODFrmU.h"'
# The door's header reaching a screen that reaches the door: a circle of three.
plant client/screens/Navigator.h '#include "client/video/VODFrmU.h"'
[ $status -eq 0 ] && echo "the check catches a door that includes a screen and include circles"
exit $status
