#!/usr/bin/env bash
# The navigation door includes no screen, and no include circle runs through the screens or video
# layer: a unit there (its .h and .cpp) never includes, directly or through others, the header of
# a unit that includes its own back.
# Prints what breaks the rule and exits 1 when something does.
set -u
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$top" || exit 2
status=0
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"'

# The door knows screens by name only: of the layers above the core it includes itself and its
# pure rules.
door=client/screens/Navigator.cpp
if [ -f "$door" ]; then
  found=$(grep -nE "${include}client/(screens|video|shell)/" "$door" |
            grep -vE '"client/screens/(Navigator|NavigationRules)\.h"' || true)
  if [ -n "$found" ]; then
    echo "$door includes a screen:"
    echo "$found"
    status=1
  fi
fi

# One edge from unit to unit per include within the two layers; tsort names the units of each
# circle it meets.
edges=$(find client/screens client/video \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort |
  while read -r file; do
    unit=${file%.*}
    grep -oE "${include}client/(screens|video)/[^\"]+\"" "$file" | sed -E 's/.*"(.*)\.[^.]*"$/\1/' |
      while read -r included; do
        [ "$included" != "$unit" ] && echo "$unit $included"
      done
  done)
circles=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null | awk '
  /input contains a loop/ { if (circle != "") print circle; circle = "include circle:"; next }
  { sub(/^tsort: /, ""); circle = circle " " $0 }
  END { if (circle != "") print circle }')
if [ -n "$circles" ]; then
  echo "$circles"
  status=1
fi
[ $status -eq 0 ] && echo "no include circle through the screens and video layers"
exit $status
