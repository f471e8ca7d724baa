#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, coverage for libFuzzer) and runs each for a
# while. Not part of CI.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target name filter]
#
# Corpora live in build/fuzz/corpus/<target>; crashes are written there too.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
seconds="${1:-60}"
filter="${2:-}"
jobs="${QUARN_JOBS:-$(nproc)}"

# The test hooks let the targets silence the reports that bad input makes.
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja \
	-DQUARN_SANITIZE=address -DQUARN_BUILD_FUZZ=ON -DQUARN_BUILD_TESTS=OFF -DCMAKE_UNITY_BUILD=ON >/dev/null
for src in "$root"/fuzz/*/*/fuzz_*.cpp; do
	name="$(basename "$src" .cpp)"
	[[ -z "$filter" || "$name" == *"$filter"* ]] || continue
	cmake --build "$root/build/fuzz" -j "$jobs" --target "$name"
	corpus="$root/build/fuzz/corpus/$name"
	mkdir -p "$corpus"
	echo "== $name"
	(cd "$corpus" && "$root/build/fuzz/fuzz/$name" -max_total_time="$seconds" -max_len=4096 -timeout=10 "$corpus")
done
