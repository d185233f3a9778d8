#!/usr/bin/env bash
# Warnings are errors in a build made with TAVROLAN_WERROR=ON (as scripts/test.sh makes it): one of
# the project's own sources, compiled with its own recorded command, fails once a shadowed name is
# planted in it, and compiles as it is.
#   check_werror_selftest.sh BUILD
# Exits 77 (skipped) for a build made without the option.
set -u
build=$1
grep -q '^TAVROLAN_WERROR:BOOL=ON$' "$build/CMakeCache.txt" ||
  { echo "skipped: $build was configured without TAVROLAN_WERROR"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The recorded command of common/InstallSettings.cpp, its input and output swapped for ours.
compile() {  # SOURCE
  python3 - "$build/compile_commands.json" "$1" <<'PY'
import json, shlex, subprocess, sys
entries = json.load(open(sys.argv[1]))
entry = next(e for e in entries if e["file"].endswith("/common/InstallSettings.cpp"))
args = shlex.split(entry["command"])
out = args.index("-o")
args[out + 1] = "/dev/null"
args[args.index("-c") + 1] = sys.argv[2]
for flag in ("-MD", "-MT", "-MF"):
    while flag in args:
        k = args.index(flag)
        del args[k:k + (1 if flag == "-MD" else 2)]
sys.exit(subprocess.call(args, cwd=entry["directory"]))
PY
}
source=$(python3 -c 'import json,sys; print(next(e["file"] for e in json.load(open(sys.argv[1])) if e["file"].endswith("/common/InstallSettings.cpp")))' \
  "$build/compile_commands.json")
cp "$source" "$work/Planted.cpp"
out=$(compile "$work/Planted.cpp" 2>&1) || { echo "the source as it is does not compile:"; echo "$out"; exit 1; }
cat >> "$work/Planted.cpp" <<'CPP'
int PlantedShadow(int value) {
    int total = value;
    for (int k = 0; k < value; ++k) {
        int total = k;
        (void)total;
    }
    return total;
}
CPP
if out=$(compile "$work/Planted.cpp" 2>&1); then
  echo "not caught: a shadowed name compiled"
  echo "$out"
  exit 1
fi
grep -q 'error: declaration of .total. shadows' <<< "$out" ||
  { echo "the compile failed, but not on the planted warning:"; echo "$out"; exit 1; }
echo "a planted warning fails the build"
