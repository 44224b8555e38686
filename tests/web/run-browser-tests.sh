#!/usr/bin/env bash
# Runs the browser tests: installs the page's npm packages from their lock file when missing,
# finds the system's Chromium, and runs the tests with node's test runner.
#   run-browser-tests.sh WORKBENCH SOURCE_DIR WORK_DIR
set -euo pipefail
workbench="$1"
source_dir="$2"
work="$3"
web="$source_dir/workbench/web"
if ! cmp -s "$web/package-lock.json" "$web/node_modules/.installed-lock.json"; then
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.installed-lock.json)
fi
chromium="$(command -v chromium || true)"
[ -n "$chromium" ] || chromium="$(command -v chromium-browser || true)"
if [ -z "$chromium" ]; then
  echo "no Chromium on PATH: install Debian's chromium (bash scripts/setup.sh does)" >&2
  exit 1
fi
mkdir -p "$work"
screenshots="$work/screenshots"
[ "${ZUNO_UPDATE_SCREENSHOTS:-0}" = 1 ] && screenshots="$source_dir/docs"
WORKBENCH="$workbench" CHROMIUM="$chromium" WORK="$work" SCREENSHOTS="$screenshots" \
  WEB_PACKAGES="$web" node --test --test-concurrency=1 "$source_dir/tests/web/browser.test.mjs"
