# ensure_packages PKG...: installs the Debian packages that are missing (apt-get update first).
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The packages every build needs; the window tests also start the program on a virtual
# display of their own (xvfb) and drive it through Xlib (libx11-dev). Qt's own texts in Russian
# (the standard buttons, the save dialog) come from qt6-translations-l10n.
TREVALO_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev
                        fonts-dejavu-core libx11-dev xvfb qt6-translations-l10n)

# What scripts/run needs besides, to show the window where there is no display: a virtual
# display, a screenshot tool and a sans-serif face of the window font's widths.
TREVALO_RUN_PACKAGES=(xvfb imagemagick fonts-liberation2)

# The Windows cross-build and its test run under Wine (scripts/test-windows); the window's
# tests also need a virtual display (xvfb), Wine's own fonts for the prefix (fonts-wine), the
# Russian locale (locales) and the native compiler for their driver and scale-sim.
TREVALO_WINDOWS_PACKAGES=(cmake ninja-build g++ g++-mingw-w64-x86-64-posix googletest
                          libgtest-dev wine wine64 socat xvfb fonts-wine locales)

# What scripts/package-windows needs besides the cross-build (and scripts/test-windows, which
# makes the downloads and tries them under Wine): the installer's compiler (nsis), the guide in
# HTML (pandoc), the zip (zip, unzip).
TREVALO_WINDOWS_DIST_PACKAGES=(nsis pandoc zip unzip)

# What scripts/package needs besides the build: manual pages from help texts, the Debian
# package tools (dpkg-shlibdeps finds the dependencies), file (CPack and the strip check),
# lintian and desktop-file-validate for its checks.
TREVALO_PACKAGE_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev help2man
                          dpkg-dev file lintian desktop-file-utils)

# What scripts/screenshots needs besides scripts/run's: keys sent to the window (xdotool) and
# the Russian locale (locales).
TREVALO_SCREENSHOT_PACKAGES=(xdotool locales)
