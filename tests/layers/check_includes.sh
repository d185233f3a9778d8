#!/usr/bin/env bash
# Each folder may include only the folders of its own layer and those below it:
#   client/shell > client/video > client/screens > client/core > client/player, common > platform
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
