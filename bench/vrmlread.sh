#!/bin/sh
# Read speed and peak memory of `nivrel check` on two kinds of generated VRML97 worlds (one file of a few
# large IndexedFaceSets; many small CAD-like files), beside Coin's SoDB::readAll on the same files when
# libcoin-dev is installed. One process per file, as a user runs them; the times are processor time (user and
# system) of the processes, so that other work on a shared machine does not blur them; last, the start-up
# of each (a world of one Group). Not run by CI.
#   bench/vrmlread.sh [BUILD-FOLDER [SMALL-COUNT]]     (defaults: build, 1000)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
count=${2:-1000}
nivrel="$build/bin/nivrel"
[ -x "$nivrel" ] || { echo "vrmlread: no $nivrel (build first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "vrmlread: needs /usr/bin/time (Debian's time package)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vrmlread.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

python3 "$here/genworlds.py" "$work" "$count"

coin=""
if [ -f /usr/include/Inventor/SoDB.h ] && g++ -O2 -o "$work/coinread" "$here/coinread.cpp" -lCoin 2>"$work/coin.log"
then
    coin="$work/coinread"
else
    echo "vrmlread: libcoin-dev absent (or coinread did not build): Coin column skipped" >&2
fi

# run PROGRAM FILE... -> "seconds peak-kB": the processor time summed over the files, the largest peak.
run() {
    prog=$1
    shift
    total=0
    peak=0
    for f in "$@"; do
        /usr/bin/time -f "%U %S %M" -o "$work/t" "$prog" ${sub:+$sub} "$f" >/dev/null 2>"$work/err" ||
            [ $? -le 1 ] || { echo "vrmlread: $prog failed on $f:" >&2; cat "$work/err" >&2; exit 1; }
        read -r user sys kb <"$work/t"
        total=$(echo "$total + $user + $sys" | bc)
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    echo "$total $peak"
}

report() {
    label=$1
    shift
    bytes=$(cat "$@" | wc -c)
    mb=$(echo "scale=2; $bytes / 1048576" | bc)
    sub=check
    set -- $(run "$nivrel" "$@") "$@"
    nt=$1 np=$2
    shift 2
    nrate=$(echo "scale=1; $mb / ($nt + 0.0001)" | bc)
    bound=$(echo "2 * $bytes / 1024 / ${files:-1} + 20480" | bc)
    printf '%-6s %4d file(s) %8s MB   nivrel check %7.2f s %7s MB/s  peak %6d kB (bound %d kB)\n' \
        "$label" "$#" "$mb" "$nt" "$nrate" "$np" "$bound"
    if [ -n "$coin" ]; then
        sub=""
        set -- $(run "$coin" "$@") "$@"
        ct=$1 cp=$2
        crate=$(echo "scale=1; $mb / ($ct + 0.0001)" | bc)
        ratio=$(echo "scale=2; $ct / ($nt + 0.0001)" | bc)
        mratio=$(echo "scale=2; $np / $cp" | bc)
        printf '%-6s %4s         %8s      coin readAll %7.2f s %7s MB/s  peak %6d kB   nivrel/coin speed %s, memory %s\n' \
            "" "" "" "$ct" "$crate" "$cp" "$ratio" "$mratio"
    fi
}

files=1 report large "$work/large.wrl"
files=$count report small "$work"/small/*.wrl

# Start-up: a world of one Group, read 20 times; the processor time of one read.
printf '#VRML V2.0 utf8\nGroup { }\n' >"$work/one.wrl"
startup() {
    set -- $(sub=$2 run "$1" $(for i in $(seq 20); do echo "$work/one.wrl"; done))
    echo "scale=1; 1000 * $1 / 20" | bc
}
printf 'start  one Group: nivrel check %s ms' "$(startup "$nivrel" check)"
[ -n "$coin" ] && printf ', coin readAll %s ms' "$(startup "$coin" "")"
printf '\n'
