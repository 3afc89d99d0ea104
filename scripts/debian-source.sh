#!/usr/bin/env bash
# Fetches a Debian 12 source package into a folder, unpacked with Debian's patches applied:
#   scripts/debian-source.sh PACKAGE[=VERSION] DESTDIR
# Prints the unpacked source folder on its last line. Adds a deb-src entry of its own for
# bookworm main (same mirror as the machine's binary sources) when apt knows no source for it.
set -euo pipefail

pkg=$1
dest=$2
name=${pkg%%=*}

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

src_list=/etc/apt/sources.list.d/zaza-debian-src.sources

# The mirror the binary packages come from (deb822 or one-line format), Debian's own otherwise.
mirror() {
  local uri
  uri=$(grep -hsE '^URIs:.*/debian/?$' /etc/apt/sources.list.d/*.sources | head -n1 | awk '{print $2}')
  [ -n "$uri" ] || uri=$(grep -hsE '^deb [^#]*/debian/? bookworm ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
    head -n1 | awk '{ for (i = 2; i <= NF; ++i) if ($i !~ /^\[/) { print $i; exit } }')
  echo "${uri:-http://deb.debian.org/debian}"
}

known() { # (not a pipe into grep -q: apt-cache would die of SIGPIPE under pipefail)
  local out
  out=$(apt-cache showsrc "$name" 2>/dev/null || true)
  grep -qx "Package: $name" <<<"$out"
}

if ! known; then
  if [ ! -f "$src_list" ]; then
    echo "Adding the source entry $src_list" >&2
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$(mirror)" | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  fi
  "${sudo_cmd[@]}" apt-get update -qq >&2
  known || { echo "No source package $name in the apt sources" >&2; exit 1; }
fi

mkdir -p "$dest"
cd "$dest"
# A half-unpacked folder from an interrupted run is fetched again.
rm -rf "$dest/.fetch"
mkdir "$dest/.fetch"
(cd "$dest/.fetch" && apt-get source -qq "$pkg" >&2)
dir=$(find "$dest/.fetch" -mindepth 1 -maxdepth 1 -type d | head -n1)
[ -n "$dir" ] || { echo "apt-get source $pkg left no folder" >&2; exit 1; }
base=$(basename "$dir")
rm -rf "${dest:?}/$base"
mv "$dir" "$dest/$base"
rm -rf "$dest/.fetch"
echo "$dest/$base"
