#!/usr/bin/env bash
set -euo pipefail
tool=$1
out=$("$tool" ping '{}')
[ "$out" = '"pong"' ] || { echo "ping answered $out"; exit 1; }
set +e
out=$("$tool" nope '{}')
rc=$?
set -e
[ "$rc" = 1 ] && [ "$out" = "Command nope not found" ] || { echo "nope answered $out ($rc)"; exit 1; }
lines=$(printf '{"cmd":"ping"}\n{"cmd":"ping","args":{"x":1}}\n' | "$tool")
[ "$lines" = $'{"ok":true,"value":"pong"}\n{"ok":true,"value":"pong"}' ] || { echo "lines: $lines"; exit 1; }
echo ok
