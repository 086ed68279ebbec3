#!/usr/bin/env bash
# Time from starting the executable to its window being shown, under Xvfb.
#   bench/startup.sh [PATH-TO-OSTREL] [RUNS]
set -euo pipefail
exe=$(realpath "${1:-build/ostrel}")
runs=${2:-5}
work=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$exe" "$work/ostrel"
Xvfb :97 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 0.5
export DISPLAY=:97
dbus-run-session -- bash -c '
  times=()
  for i in $(seq '"$runs"'); do
    start=$(date +%s%N)
    "'"$work"'/ostrel" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "^Ostrel$" >/dev/null 2>&1; do sleep 0.005; done
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
    kill $pid; wait $pid 2>/dev/null || true
  done
  sorted=($(printf "%s\n" "${times[@]}" | sort -n))
  echo "start to shown window, ms: ${times[*]} (median ${sorted[$(( ${#sorted[@]} / 2 ))]})"
'
