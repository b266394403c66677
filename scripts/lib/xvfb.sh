# A virtual display of its own for a script's windows.

xvfb_pid=""

# xvfb_start WxHxDEPTH FOLDER: Xvfb on a free display number (it writes the number to
# FOLDER/display), in a session of its own so that Ctrl+C reaches the program alone and the
# display outlives the program's orderly close. Exports DISPLAY; xvfb_pid is the server.
xvfb_start() {
  local screen=$1 folder=$2
  setsid Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$folder/display" \
    2>"$folder/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$folder/display" ] && break
    sleep 0.1
  done
  [ -s "$folder/display" ] || { echo "Xvfb did not start." >&2; return 1; }
  export DISPLAY=":$(head -n1 "$folder/display")"
}

# xvfb_stop: ends the display xvfb_start began, if any.
xvfb_stop() {
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  xvfb_pid=""
}
