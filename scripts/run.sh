#!/usr/bin/env bash
# Sets up, builds the optimised configuration and runs quarn with the given
# arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARN_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target quarn -j "$(nproc)"
exec "$root/build/release/quarn" "$@"
