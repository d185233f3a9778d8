#!/usr/bin/env bash
# Puts the updater on the demo's FTP folder as KXUpdate9.zip with KXUpdate9.zip.sig (the
# signature of the inflated program), refreshed when PROGRAM is newer than the published one.
# Without a built PROGRAM a stand-in script that records its arguments is published once.
#   scripts/publish-updater.sh PRIVATE_KEY PUBLIC_KEY UPDATES_FOLDER [PROGRAM]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
key=$1 pub=$2 updates=$3 program=${4:-}
release=$updates/KXUpdate9.zip
if [[ -n $program && -x $program ]]; then
  [[ -f $release.sig && ! $program -nt $release ]] && exit 0
  source_file=$program
else
  [[ -f $release.sig ]] && exit 0
  source_file=$(mktemp)
  trap 'rm -f "$source_file"' EXIT
  # Its log goes into the run folder of the servers it was published for, whatever the
  # environment of the program that starts it.
  log=$(printf '%q' "${TAVROLAN_RUN:-$top/.run}/demo-updater.log")
  cat > "$source_file" <<SH
#!/bin/sh
# Demo stand-in for the updater: records how the client started it.
echo "\$(date '+%F %T') updater started with: \$*" >> $log
SH
fi
bash "$top/scripts/make-release.sh" "$key" "$pub" "$updates" TVRapp 0 "$source_file:KXUpdate9.zip:KXUpdate9" > /dev/null
echo "$release"
