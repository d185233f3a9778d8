#!/usr/bin/env bash
# Every C++ file under version control is as clang-format (Debian 12's clang-format package) makes
# it with the repository's .clang-format. Prints the files that differ and exits 1 when there is one.
#   check_format.sh [TOP]
set -u
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$top" || exit 2
command -v clang-format > /dev/null || { echo "clang-format is not installed (scripts/setup.sh)"; exit 2; }
[ -f .clang-format ] || { echo "no .clang-format in $top"; exit 2; }
files=$(git ls-files -- '*.cpp' '*.h') || { echo "$top is not a git work tree"; exit 2; }
[ -n "$files" ] || { echo "no C++ files under version control in $top"; exit 2; }
# --dry-run --Werror reports each difference as "FILE:LINE:COL: error: code should be
# clang-formatted"; one name per file is enough.
differing=$(tr '\n' '\0' <<< "$files" |
  xargs -0 -n 40 -P 4 clang-format --style=file --dry-run --Werror 2>&1 |
  sed -nE 's/^(.+):[0-9]+:[0-9]+: (error|warning): .*/\1/p' | sort -u)
if [ -n "$differing" ]; then
  echo "these files differ from .clang-format (clang-format -i FILE mends them):"
  echo "$differing"
  exit 1
fi
echo "$(wc -l <<< "$files") files formatted"
