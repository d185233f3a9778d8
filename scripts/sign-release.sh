#!/usr/bin/env bash
# Signs a release file for the update check: writes "<file>.sig", the raw 64-byte Ed25519
# signature of the whole file, and checks it against the public key when one is given.
#   scripts/sign-release.sh PRIVATE_KEY.pem FILE [PUBLIC_KEY.pem]
# A key pair:  openssl genpkey -algorithm ed25519 -out release.key
#              openssl pkey -in release.key -pubout -out release.pub
set -euo pipefail
if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: $0 PRIVATE_KEY.pem FILE [PUBLIC_KEY.pem]" >&2
  exit 2
fi
key=$1 file=$2 pub=${3:-}
openssl pkeyutl -sign -rawin -inkey "$key" -in "$file" -out "$file.sig"
if [[ -n $pub ]]; then
  openssl pkeyutl -verify -rawin -pubin -inkey "$pub" -in "$file" -sigfile "$file.sig" >/dev/null
fi
echo "$file.sig"
