#!/usr/bin/env bash
# Makes a release for the updater: each file is signed as installed, written to OUTDIR as its
# source name (compressed with gzip -n when that name contains "zip") with "<source>.sig" beside
# it, and the wVersionDet rows of the release are printed as SQL.
#   scripts/make-release.sh PRIVATE_KEY.pem PUBLIC_KEY.pem OUTDIR APP VERSION FILE:SOURCE:DEST...
# FILE is the file as installed, SOURCE its name on the FTP server (a bare name), DEST its path
# relative to the application folder (not absolute, no ".." or "." part).
set -euo pipefail
if [[ $# -lt 6 ]]; then
  echo "usage: $0 PRIVATE_KEY PUBLIC_KEY OUTDIR APP VERSION FILE:SOURCE:DEST..." >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
key=$1 pub=$2 out=$3 app=$4 version=$5
shift 5
[[ $version =~ ^[0-9]+$ ]] || { echo "VERSION must be a decimal number" >&2; exit 2; }
quote() { printf "'%s'" "${1//\'/\'\'}"; }
# Every item is checked before anything is written.
for item in "$@"; do
  IFS=: read -r file source dest <<< "$item"
  if [[ -z $file || -z $source || -z $dest || $source == */* || $source == *..* ]]; then
    echo "bad item: $item (FILE:SOURCE:DEST, SOURCE a bare name)" >&2
    exit 2
  fi
  # The updater refuses such a destination: a release holding one would never install.
  if [[ $dest == /* || $dest == *\\* || /$dest/ == */../* || /$dest/ == */./* || $dest == *//* ]]; then
    echo "bad item: $item (DEST relative to the application folder, without '..', '.' or '\\')" >&2
    exit 2
  fi
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rec=0
for item in "$@"; do
  IFS=: read -r file source dest <<< "$item"
  rec=$((rec + 1))
  cp "$file" "$work/$source"
  bash "$top/scripts/sign-release.sh" "$key" "$work/$source" "$pub" > /dev/null
  if [[ $source == *zip* ]]; then
    gzip -n -c "$work/$source" > "$work/$source.gz"
    mv "$work/$source.gz" "$work/$source"
  fi
  # The signature last: a release is complete once both are in place.
  mv "$work/$source" "$out/$source.part" && mv "$out/$source.part" "$out/$source"
  mv "$work/$source.sig" "$out/$source.sig"
  size=$(stat -c %s "$file")
  echo "INSERT INTO wVersionDet (App, Rec, Enabled, Version, fSource, fDest, fSize, KeepIfExists) VALUES ($(quote "$app"), $rec, TRUE, $version, $(quote "$source"), $(quote "$dest"), $size, FALSE);"
done
