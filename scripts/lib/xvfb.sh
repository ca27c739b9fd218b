# Sourced: start_xvfb SIZE starts a virtual X display on a number the server picks itself
# (so two runs at once never share one), waits until it accepts clients, and sets DISPLAY
# and XVFB_PID.
start_xvfb() {
  local size="$1" numfile
  numfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    if [ -s "$numfile" ]; then
      DISPLAY=":$(head -n 1 "$numfile")"
      export DISPLAY
      rm -f "$numfile"
      return 0
    fi
    sleep 0.1
  done
  rm -f "$numfile"
  return 1
}
