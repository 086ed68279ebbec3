#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: C++ unit and integration tests
# (CTest), the front-end tests (vitest) and the end-to-end tests of the real window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
OSTREL_BUILD_DIR=build-automation bash scripts/build.sh -DOSTREL_AUTOMATION=ON -DOSTREL_BUILD_TESTS=OFF

echo "== C++ tests"
ctest --test-dir build --output-on-failure -j"$(nproc)"

echo "== Front-end tests"
(cd ui && npx vitest run)

echo "== End-to-end tests"
(cd e2e && node run.mjs ../build-automation/ostrel)
