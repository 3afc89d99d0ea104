#!/usr/bin/env bash
# Writes the fuzzer's seed corpus into $1: small archives of each format the fuzzer reads, each
# behind the byte that selects its format (0 zip, 1 tar, 2 7z, 3 gzip).
set -euo pipefail
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/tree/dir/sub" "$work/tree/empty"
printf 'hello\n' > "$work/tree/dir/sub/a.txt"
printf '' > "$work/tree/empty.txt"
head -c 3000 /dev/zero | tr '\0' z > "$work/tree/dir/z.txt"
chmod 755 "$work/tree/dir/sub/a.txt"
(cd "$work/tree" && 7z a -tzip -bd "$work/s.zip" . >/dev/null && 7z a -ttar -bd "$work/s.tar" . >/dev/null \
  && 7z a -t7z -bd "$work/s.7z" . >/dev/null && 7z a -tzip -mx0 -bd "$work/stored.zip" . >/dev/null)
gzip -c "$work/tree/dir/z.txt" > "$work/s.gz"
# Names that climb out or are absolute, kept verbatim (-P): what the layer must refuse.
(cd "$work/tree/dir" && tar -P -cf "$work/hostile.tar" ../empty.txt "$work/tree/dir/z.txt")
seed() { { printf "\\x$1"; cat "$2"; } > "$out/$3"; }
seed 00 "$work/s.zip" zip
seed 00 "$work/stored.zip" stored-zip
seed 01 "$work/s.tar" tar
seed 01 "$work/hostile.tar" hostile-tar
seed 02 "$work/s.7z" 7z
seed 03 "$work/s.gz" gzip
