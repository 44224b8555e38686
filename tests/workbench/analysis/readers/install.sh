#!/usr/bin/env bash
# Installs the outside readers pinned in package-lock.json into DEST (once per lock file), with
# the script that runs them, so the tests can call `node DEST/read_jcamp.mjs FILE`.
#   install.sh DEST
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dest="$1"
mkdir -p "$dest"
cp "$here/read_jcamp.mjs" "$dest/"
if cmp -s "$here/package-lock.json" "$dest/package-lock.json" &&
   [ -f "$dest/node_modules/jcampconverter/package.json" ]; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$dest/"
cd "$dest"
npm ci --no-audit --no-fund --loglevel=error
