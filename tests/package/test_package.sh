#!/usr/bin/env bash
# The Debian package as `make package` builds it from this build tree: its name, what it holds,
# the dependencies it declares, and its program run from the unpacked tree with a clean
# environment (no display, no library path).
#   test_package.sh BUILD_DIR VERSION SAMPLE_WAV
set -euo pipefail
build=$1 version=$2 sample=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! (cd "$build" && cpack -G DEB -B "$work/out" --config CPackConfig.cmake >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log" >&2
    fail "cpack"
fi
deb="$work/out/verbeno_${version}_amd64.deb"
[[ -f $deb ]] || fail "no $(basename "$deb") among: $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libcdio19 libmp3lame0 libc6; do
    grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/verbeno usr/lib/verbeno/libakrip.so usr/lib/verbeno/libbladeenc.so \
            usr/share/applications/verbeno.desktop \
            usr/share/icons/hicolor/128x128/apps/verbeno.png usr/share/man/man1/verbeno.1.gz; do
    [[ -f $root/$file ]] || fail "the package lacks $file"
done
# The program finds its libraries beside itself in the package, never in the build tree.
runpath=$(readelf -d "$root/usr/bin/verbeno" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
[[ ":$runpath:" == *':$ORIGIN/../lib/verbeno:'* ]] || fail "RUNPATH: $runpath"
IFS=: read -ra entries <<<"$runpath"
for entry in "${entries[@]}"; do
    [[ $entry == '$ORIGIN'* ]] || fail "RUNPATH entry outside the package: '$entry'"
done
grep -q "$build" "$root/usr/bin/verbeno" && fail "the program names the build tree"
zcat "$root/usr/share/man/man1/verbeno.1.gz" | grep -q '^\.TH VERBENO 1' || fail "manual page"

run() { env -i PATH=/usr/bin:/bin HOME="$work" "$root/usr/bin/verbeno" "$@"; }
out=$(run --version)
[[ $out == "Verbeno $version" ]] || fail "--version printed: $out"
cp "$sample" "$work/song.wav"
(cd "$work" && run --encode --quiet song.wav) || fail "--encode ended with status $?"
[[ -s $work/song.mp3 ]] || fail "--encode made no song.mp3"
mpg123 -q -t "$work/song.mp3" || fail "song.mp3 does not decode"
echo "ok: $(basename "$deb"), Depends: $depends"
