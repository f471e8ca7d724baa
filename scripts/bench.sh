#!/usr/bin/env bash
# Builds the optimised configuration and runs every benchmark program under
# bench/. Arguments pass to each program (e.g. --benchmark_filter=Sort).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARN_BUILD_TESTS=OFF -DQUARN_BUILD_BENCH=ON >/dev/null
cmake --build "$root/build/bench" -j "$(nproc)"
for prog in "$root"/build/bench/bench/bench_*; do
	[ -x "$prog" ] || continue
	echo "== $(basename "$prog")"
	"$prog" "$@"
done
