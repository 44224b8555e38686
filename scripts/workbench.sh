#!/usr/bin/env bash
# Builds everything and runs the workbench on the simulated instrument.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh default >/dev/null
exec build/default/workbench/zuno-workbench "$@"
