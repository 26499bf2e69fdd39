#!/usr/bin/env bash
# Installs the browser test's npm packages (puppeteer-core, pinned by package-lock.json) into
# web/tests/node_modules. It drives Debian's Chromium: no browser is downloaded, and no install
# script runs. Skipped when the installed tree already matches the lock file.
set -euo pipefail
cd "$(dirname "$0")"
stamp=node_modules/.brevane-lock
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
  echo "web test packages: up to date"
  exit 0
fi
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund
cp package-lock.json "$stamp"
