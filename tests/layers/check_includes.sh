#!/usr/bin/env bash
# Each folder may include only the folders of its own layer and those below it:
#   client/shell > client/video > client/screens > client/core > client/player, common > platform
# and within the player, each part only the parts below it:
#   view > engine > inputs > pictures, decoding, sound > the files of client/player itself
# Prints every include that reaches up and exits 1 when there is one.
set -u
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$top" || exit 2
status=0

# folder:forbidden include prefixes (regular expression)
rules=(
  "platform:client/|common/|updater/"
  "common:client/|updater/"
  "client/player:client/(core|screens|video|shell)/"
  "client/core:client/(screens|video|shell)/"
  "client/screens:client/(video|shell)/"
  "client/video:client/shell/"
  "updater:client/"
  "client/player/engine:client/player/view/"
  "client/player/inputs:client/player/(engine|view|sound)/"
  "client/player/pictures:client/player/(engine|view|inputs|decoding|sound)/"
  "client/player/decoding:client/player/(engine|view|inputs|pictures|sound)/"
  "client/player/sound:client/player/(engine|view|inputs|pictures|decoding)/"
)
# The same for the files of a folder itself, not its subfolders.
flat_rules=(
  "client/player:client/player/(engine|view|inputs|pictures|decoding|sound)/"
)
for rule in "${rules[@]}"; do
  folder=${rule%%:*}
  forbidden=${rule#*:}
  [ -d "$folder" ] || continue
  found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($forbidden)" "$folder" \
            --include='*.h' --include='*.cpp' || true)
  if [ -n "$found" ]; then
    echo "$folder includes a layer above it:"
    echo "$found"
    status=1
  fi
done
for rule in "${flat_rules[@]}"; do
  folder=${rule%%:*}
  forbidden=${rule#*:}
  [ -d "$folder" ] || continue
  found=$(find "$folder" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -exec \
            grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($forbidden)" {} + || true)
  if [ -n "$found" ]; then
    echo "$folder includes a layer above it:"
    echo "$found"
    status=1
  fi
done
# The platform layer knows nothing of the product: not its name, its database's alias, its updater
# or its data module, in code or comments, in any letter case.
product='tavrolan|corvella|kxupdate|dorumod'
found=$(grep -rniE "$product" platform --include='*.h' --include='*.cpp' || true)
if [ -n "$found" ]; then
  echo "platform names the product:"
  echo "$found"
  status=1
fi
[ $status -eq 0 ] && echo "layers hold"
exit $status
