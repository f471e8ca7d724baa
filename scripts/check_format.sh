#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format-16 makes of
# it. Generated tables (*.gen.cpp) are left as their generators write them.
# Reformat with: scripts/check_format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run -Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
git ls-files -z '*.h' '*.cpp' ':!:*.gen.cpp' | xargs -0 -P "$(nproc)" -n 50 clang-format-16 "${mode[@]}"
