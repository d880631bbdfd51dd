#!/bin/sh
# Every executable and shared library that the build makes, in the build tree and installed,
# must carry only absolute RUNPATH/RPATH entries ($ORIGIN counts as one): the loader reads an
# empty or relative entry as the current directory, or relative to it.
# Usage: check_runpath.sh BUILD_DIR SCRATCH_DIR
set -u
build=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log"
    echo "install failed"
    exit 1
}

checked=0
failed=0
for file in $(find "$build" "$scratch/prefix" -type f \( -perm -u+x -o -name '*.so*' \) \
                  -not -path '*/CMakeFiles/*'); do
    readelf -h "$file" >/dev/null 2>&1 || continue # not an ELF file
    checked=$((checked + 1))
    paths=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
    [ -n "$paths" ] || continue
    # A leading, trailing or doubled ':' is an empty entry.
    case ":$paths:" in *::*)
        echo "$file: empty entry in [$paths]"
        failed=1
        continue ;;
    esac
    old_ifs=$IFS
    IFS=:
    for entry in $paths; do
        case $entry in
        /* | '$ORIGIN' | '$ORIGIN/'*) ;;
        *) echo "$file: relative entry '$entry' in [$paths]"; failed=1 ;;
        esac
    done
    IFS=$old_ifs
done

# The program itself must have been among them, built and installed.
for program in "$build/bin/verbeno" "$scratch/prefix/bin/verbeno"; do
    [ -x "$program" ] || { echo "missing $program"; failed=1; }
done
echo "checked $checked ELF files"
rm -rf "$scratch"
exit $failed
