#!/bin/sh
# The calls one save makes on the class folder's file system, counted with
# strace: a pupil's file, then one game recorded by the save_writer test program
# (the program's own save, without its window). Calls that do not reach the
# folder (getpid, memory, the thread's own) are not listed.
#
#     bench/save_calls.sh [BUILD_DIRECTORY] [FOLDER]
set -eu
build=${1:-build}
base=${2:-.}
writer="$build/tests/unit/save_writer"
folder=$(mktemp -d "$base/save-calls-XXXXXX")
trap 'rm -rf "$folder"' EXIT
printf 'Ton niveau :\n1\nTes résultats :\n' >"$folder/bob"
"$writer" "$folder/" bob 0 1  # the game folder made, as at a pupil's first game
strace -f -y -o "$folder.trace" "$writer" "$folder/" bob 0 1
# The save begins where the writer opens the class folder a second time (the
# first is its loading of the file).
awk -v f="$folder" 'index($0, "\"" f "/\"") && /openat\(AT_FDCWD/ {n++} n >= 2' "$folder.trace" |
  grep -F "$folder" | sed 's/^[0-9]* *//' >"$folder.calls"
rm -f "$folder.trace"
cut -c1-100 "$folder.calls"
total=$(wc -l <"$folder.calls")
directories=$(grep -cE '^close\([0-9]+<('"$folder"'|'"$folder"'/\.zedix/parties/bob)>\)' "$folder.calls" || true)
echo "$total calls on the folder's file system, $directories of them closes of a folder (no request waited for)"
rm -f "$folder.calls"
