# Starts Xvfb on a free display of its own; sets display and xvfb_pid. Sourced by the smoke runs.
# Usage: start_xvfb <log file> [screen, e.g. 2560x1600x24; 1280x1024x24 when not given].
# A display number is tried afresh when its server does not come up (another run may have taken
# it in the same moment); the server counts as up once its lock file names our server and a
# client can read its root window, so a run never ends up on another run's server.
start_xvfb() {
  local log="$1" screen="${2:-1280x1024x24}" n attempt
  for attempt in 1 2 3 4 5 6; do
    n=$((100 + (RANDOM + $$) % 800))
    [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: the server would otherwise reset when the check below disconnects, and refuse
    # a program that connects in that moment.
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -noreset >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 300); do
      if [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ] &&
        xwininfo -display ":$n" -root >/dev/null 2>&1; then
        display=$n
        return 0
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  return 1
}
