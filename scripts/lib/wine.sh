# A throwaway Wine world for the Windows runs: a fresh prefix with Wine's own fonts in its
# Fonts folder, a virtual display (Xvfb) for the windows, a pair of joined COM ports, and one
# Wine server kept up for the whole run. Source it, then call wine_start; wine_stop (or the
# EXIT trap the caller sets) removes everything.
#
# After wine_start: WINEPREFIX, DISPLAY (when asked for), TREVALO_COM_PAIR=21,22 exported;
# wine_work is a scratch folder removed with the prefix.

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

wine_socat_pid=""
wine_work=""
wine_saved_home=""

# wine_start [--display [--desktop WxH]] [--home]: the prefix, the ports and the server; with
# --display also Xvfb; with --desktop a Wine virtual desktop of that size on it, in which Wine
# draws the windows' frames and captions itself (there is no window manager); with --home a
# home folder of its own (HOME, until wine_stop), so that the prefix's Documents and Desktop
# cannot be links into the user's.
wine_start() {
  local display="" desktop="" home=""
  while [ $# -gt 0 ]; do
    case $1 in
      --display) display=1 ;;
      --desktop) desktop=$2; shift ;;
      --home) home=1 ;;
    esac
    shift
  done
  WINEPREFIX=$(mktemp -d /tmp/trevalo-wine.XXXXXX)
  # No menu entries made on the host for shortcuts a program creates (winemenubuilder).
  export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # No Wine window goes to the user's own display, and none waits for one.
  unset DISPLAY WAYLAND_DISPLAY
  wine_work=$(mktemp -d /tmp/trevalo-wine-work.XXXXXX)
  if [ -n "$home" ]; then
    wine_saved_home=$HOME
    export HOME=$wine_work/home
    mkdir "$HOME"
  fi

  # The size of a common laptop screen; 24-bit colour, as the screenshots need.
  [ -z "$display" ] || xvfb_start 1366x768x24 "$wine_work" || return 1

  # Two joined pseudo-terminals: the program's end and the scale's.
  socat -d -d pty,raw,echo=0 pty,raw,echo=0 2>"$wine_work/socat.log" &
  wine_socat_pid=$!
  local ends=()
  for _ in $(seq 50); do
    mapfile -t ends < <(grep -o '/dev/pts/[0-9]*' "$wine_work/socat.log" || true)
    [ ${#ends[@]} -ge 2 ] && break
    sleep 0.1
  done
  [ ${#ends[@]} -ge 2 ] || { echo "socat made no pseudo-terminal pair" >&2; return 1; }

  # Ports 21 and 22, two-digit numbers as a user's USB adapter often gets. Wine's mount
  # manager reads the mapping when the server starts, so the first start (which also fills the
  # prefix) is ended once the keys are in.
  wine reg add 'HKLM\Software\Wine\Ports' /v COM21 /t REG_SZ /d "${ends[0]}" /f >/dev/null 2>&1
  wine reg add 'HKLM\Software\Wine\Ports' /v COM22 /t REG_SZ /d "${ends[1]}" /f >/dev/null 2>&1
  if [ -n "$desktop" ]; then
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d "$desktop" /f \
      >/dev/null 2>&1
  fi
  wineserver -k
  wineserver -w
  # Wine's own faces (Tahoma, the message font, among them) in the prefix's Fonts folder, as
  # a Windows machine has its fonts: the windows look the same whatever the host has.
  local fonts=/usr/share/wine/fonts
  [ -d "$fonts" ] && cp "$fonts"/*.ttf "$fonts"/*.ttc "$WINEPREFIX/drive_c/windows/Fonts/" \
    2>/dev/null || true
  # A server that stays up between the programs, with its own services started now: started
  # by a test they would hold the test runner's output pipes open.
  wineserver -p >"$wine_work/wineserver.log" 2>&1
  wine wineboot </dev/null >/dev/null 2>&1
  export TREVALO_COM_PAIR=21,22
}

wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && { wineserver -k >/dev/null 2>&1 || true; }
  [ -n "$wine_socat_pid" ] && { kill "$wine_socat_pid" 2>/dev/null || true; }
  xvfb_stop
  [ -n "${WINEPREFIX:-}" ] && rm -rf "$WINEPREFIX"
  [ -n "$wine_work" ] && rm -rf "$wine_work"
  [ -n "$wine_saved_home" ] && export HOME=$wine_saved_home
  wine_saved_home=""
  wine_socat_pid=""
  wine_work=""
}
