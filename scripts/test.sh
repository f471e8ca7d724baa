#!/usr/bin/env bash
# Sets up, builds the test configuration and runs every test through CTest:
# the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the tests of concurrent code (label "threads") under ThreadSanitizer.
# QUARN_UNITY=OFF builds without the unity build; QUARN_JOBS sets the parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs="${QUARN_JOBS:-$(nproc)}"
unity="${QUARN_UNITY:-ON}"
start=$(date +%s)

cmake -S . -B build/test -G Ninja -DQUARN_SANITIZE=address -DCMAKE_UNITY_BUILD="$unity" -DQUARN_BUILD_TESTS=ON >/dev/null
cmake --build build/test -j "$jobs"
cmake -S . -B build/tsan -G Ninja -DQUARN_SANITIZE=thread -DCMAKE_UNITY_BUILD="$unity" -DQUARN_BUILD_TESTS=ON >/dev/null
cmake --build build/tsan -j "$jobs"

echo "Build wall time: $(( $(date +%s) - start )) s"

# Recent kernels randomise mappings more than this ThreadSanitizer expects.
norandom=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
	norandom="setarch $(uname -m) -R"
fi

if [ -x build/tsan/tests/quarn_threads_tests ]; then
	$norandom ctest --test-dir build/tsan -L threads -j "$jobs" --output-on-failure
fi
ctest --test-dir build/test -j "$jobs" --output-on-failure
