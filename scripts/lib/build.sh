# What every build script shares: the number of jobs, the compiler cache, the Russian locale
# and the MinGW-w64 configuration of the Windows builds. Source it from the repository's root.

trevalo_root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)

# A compiler cache, where the machine has one, makes a repeated run cheap (a fresh clone in
# another folder too: paths are taken relative to the root); the build is the same. Pass
# "${launcher[@]}" to cmake's configure.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$trevalo_root CCACHE_NOHASHDIR=true
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# configure_windows BUILD_DIR [CMAKE_OPTION...]: the Windows programs cross-built with
# MinGW-w64, optimised, warnings as errors, the native window on.
configure_windows() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$trevalo_root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTREVALO_WERROR=ON -DTREVALO_GUI=ON "${launcher[@]}" "$@" \
    >/dev/null
}

# ensure_russian_locale: the decimal comma (and Qt's Russian texts) need the Russian locale;
# Wine takes it from the host's.
ensure_russian_locale() {
  locale -a | grep -qix 'ru_RU.utf-\?8' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
}
