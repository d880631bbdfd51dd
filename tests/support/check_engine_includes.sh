#!/bin/sh
# The engines' compiled dependencies (the compiler's .d files of the engines_without_widgets
# target) name no QtGui or QtWidgets header and nothing of the window layer but its library
# loader. Usage: check_engine_includes.sh OBJECT_DIR
set -u
deps=$(find "$1" -name '*.o.d')
[ -n "$deps" ] || { echo "no dependency files under $1"; exit 1; }
found=$(grep -l -E '/QtGui/|/QtWidgets/|platform/ui/[A-Za-z]+\.h' $deps |
        xargs -r grep -H -o -E '[^ ]*(/QtGui/|/QtWidgets/|platform/ui/)[^ ]*' |
        grep -v 'platform/ui/SharedLibrary\.h')
if [ -n "$found" ]; then
    echo "$found"
    exit 1
fi
echo "$(echo "$deps" | wc -l) engine sources checked"
