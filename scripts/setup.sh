#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and builds
# the given CMake preset.
set -euo pipefail
preset="${1:-default}"
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libsqlite3-dev libgsl-dev)
# The web host's HTTP server, and the browser its tests drive headless.
packages+=(libcpp-httplib-dev pkg-config)
[ "$preset" != fuzz ] && packages+=(chromium)
# The tests read the workbench's output with readers no one here wrote: Python's XML parser for
# the pictures; Python's csv, pandas and SciPy, and an npm JCAMP-DX reader run by node
# (installed by the tests from their lock file) for the exports.
packages+=(python3 python3-pandas python3-scipy)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
# The fuzz harnesses need clang and its runtime libraries (libFuzzer and the sanitizers).
[ "$preset" = fuzz ] && packages+=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

# The page's chart library (served by `serve`) and the browser tests' driver, from their lock file.
web=workbench/web
if ! cmp -s "$web/package-lock.json" "$web/node_modules/.installed-lock.json"; then
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.installed-lock.json)
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
