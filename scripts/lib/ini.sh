# shellcheck shell=bash
# Reading and editing single keys of Trevalo.ini by the program's own rules: section and key
# names match without regard to case, the first matching section and key count, values lose
# surrounding blanks and one pair of enclosing quotes; lines are written with CR LF.

# The awk part shared by the functions below: classifies each line of the file.
_ini_awk_lib='
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
function header_name(line,    t, k, end_at) {
  t = trim(line)
  if (substr(t, 1, 1) != "[") return ""
  end_at = 0
  for (k = length(t); k > 1; k--) if (substr(t, k, 1) == "]") { end_at = k; break }
  if (end_at == 0) return ""
  return "[" tolower(trim(substr(t, 2, end_at - 2)))
}
function key_name(line,    t, eq) {
  t = trim(line)
  if (t == "" || substr(t, 1, 1) == ";") return ""
  eq = index(line, "=")
  if (eq == 0) return ""
  return tolower(trim(substr(line, 1, eq - 1)))
}
function clean_value(line,    v, q) {
  v = trim(substr(line, index(line, "=") + 1))
  q = substr(v, 1, 1)
  if (length(v) >= 2 && (q == "\"" || q == "'\''") && substr(v, length(v), 1) == q)
    v = substr(v, 2, length(v) - 2)
  return v
}
'

# ini_get FILE SECTION KEY: prints the value; fails when the file, section or key is missing.
ini_get() {
  [ -r "$1" ] || return 1
  awk -v want_section="$2" -v want_key="$3" "$_ini_awk_lib"'
    { sub(/\r$/, "") }
    { h = header_name($0) }
    h != "" { state = (state == 0 && h == "[" tolower(want_section)) ? 1 : (state == 1 ? 2 : state); next }
    state == 1 && key_name($0) == tolower(want_key) { print clean_value($0); found = 1; exit }
    END { exit found ? 0 : 1 }
  ' "$1"
}

# ini_int VALUE DEFAULT: the integer the program reads from VALUE (decimal, or hexadecimal after
# 0x or $; anything else, or out of the 32-bit range, gives DEFAULT).
ini_int() {
  local text=$1 sign="" hex=0 value
  text=${text#"${text%%[![:blank:]]*}"}
  text=${text%"${text##*[![:blank:]]}"}
  case $text in [+-]*) sign=${text:0:1}; text=${text:1} ;; esac
  case $text in
    0[xX]*) hex=1; text=${text:2} ;;
    \$*) hex=1; text=${text:1} ;;
  esac
  if [ $hex = 1 ]; then
    [[ $text =~ ^[0-9a-fA-F]+$ ]] || { echo "$2"; return; }
    text=$(sed 's/^0*//' <<<"$text")
    (( ${#text} <= 8 )) || { echo "$2"; return; }
    value=$((16#${text:-0}))
    (( value > 2147483647 )) && value=$((value - 4294967296))
  else
    [[ $text =~ ^[0-9]+$ ]] || { echo "$2"; return; }
    text=$(sed 's/^0*//' <<<"$text")
    (( ${#text} <= 10 )) || { echo "$2"; return; }
    value=$((10#${text:-0}))
    if (( value > 2147483648 )) || { (( value == 2147483648 )) && [ "$sign" != "-" ]; }; then
      echo "$2"; return
    fi
  fi
  [ "$sign" = "-" ] && value=$((-value))
  echo "$value"
}

# ini_set FILE SECTION KEY [VALUE]: sets the key, in place when it exists, else at the end of its
# section, else in a new section at the end of the file. Without VALUE the key line is removed.
# Everything else in the file stays as it was. The file is replaced in one step.
ini_set() {
  local file=$1 section=$2 key=$3 remove=1 value=""
  if [ $# -ge 4 ]; then remove=0; value=$4; fi
  local tmp
  tmp=$(mktemp "$file.XXXXXX") || return 1
  { if [ -e "$file" ]; then cat "$file"; fi; } |
    awk -v want_section="$section" -v want_key="$key" -v value="$value" -v remove="$remove" \
      "$_ini_awk_lib"'
    { sub(/\r$/, ""); line[++n] = $0 }
    END {
      start = 0; stop = n + 1; at = 0
      for (i = 1; i <= n; i++) {
        h = header_name(line[i])
        if (h == "") continue
        if (start) { stop = i; break }
        if (h == "[" tolower(want_section)) start = i
      }
      if (start) for (i = start + 1; i < stop; i++) if (key_name(line[i]) == tolower(want_key)) { at = i; break }
      new_line = want_key "=" value
      # A section that the removal leaves empty goes too, and when it ends the file, so does the
      # blank line before it.
      drop_from = 0; drop_to = 0
      if (remove && at) {
        empty = 1
        for (i = start + 1; i < stop; i++) if (i != at && trim(line[i]) != "") empty = 0
        if (empty) {
          drop_from = start; drop_to = stop - 1
          if (stop == n + 1 && start > 1 && trim(line[start - 1]) == "") drop_from = start - 1
        }
      }
      for (i = 1; i <= n; i++) {
        if (i >= drop_from && i <= drop_to && drop_from) continue
        if (i == at) { if (!remove) printf "%s\r\n", new_line; continue }
        printf "%s\r\n", line[i]
        if (!remove && start && !at && i == last_filled(start, stop)) printf "%s\r\n", new_line
      }
      if (!remove && !start) {
        if (n > 0 && trim(line[n]) != "") printf "\r\n"
        printf "[%s]\r\n%s\r\n", want_section, new_line
      }
    }
    function last_filled(from, to,    j) {
      for (j = to - 1; j > from; j--) if (trim(line[j]) != "") return j
      return from
    }
  ' >"$tmp" || { rm -f "$tmp"; return 1; }
  # The owner and mode of the file it replaces; a new file gets the usual mode.
  if [ -e "$file" ]; then
    chmod --reference="$file" "$tmp" 2>/dev/null
    chown --reference="$file" "$tmp" 2>/dev/null
  else
    chmod "$(printf '%o' $((0666 & ~$(umask))))" "$tmp"
  fi
  mv -f "$tmp" "$file"
}
