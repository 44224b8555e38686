#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then the same suite under AddressSanitizer
# and UndefinedBehaviorSanitizer, then every fuzz harness for a fixed number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh default
ctest --preset default
bash scripts/setup.sh asan
ctest --preset asan
bash scripts/fuzz.sh
