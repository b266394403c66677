#!/bin/sh
# changelog.sh VERSION SOURCE_DIR OUTPUT: the package's changelog in Debian's format, gzipped
# reproducibly, dated by the source's last commit (or now, outside a git checkout).
set -eu
version=$1 source=$2 output=$3
date=$(git -C "$source" log -1 --format=%cD 2>/dev/null || date -R)
{
  printf 'trevalo (%s) unstable; urgency=medium\n\n' "$version"
  printf '  * Release %s: the window, trevalo-read, trevalo-ini and scale-sim.\n\n' "$version"
  printf ' -- Trevalo maintainers <maintainers@users.noreply.c-seed-3a078e23.example>  %s\n' "$date"
} | gzip -9n >"$output"
