#!/usr/bin/env bash
# Gathers what the Windows installer ships into one folder: both programs, every DLL they load
# (Qt's and the mingw-w64 runtime's, found by following the import tables), Qt's platform and
# style plugins, and Qt's Russian translations (the host's .qm files: they are the same on every
# system). Writes the list of installed files for the uninstaller.
#   stage.sh <build folder> <Qt prefix> <stage folder>
set -euo pipefail
build=$1 qt=$2 stage=$3
target=x86_64-w64-mingw32
runtime=$(dirname "$($target-g++-posix -print-file-name=libstdc++-6.dll)")
search=("$qt/bin" "$runtime" "/usr/$target/lib")

rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
cp "$build/app/tarsel-control.exe" "$build/ctl/tarselctl.exe" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
for file in qtbase_ru.qm qtserialport_ru.qm; do
    if [ -f "$qt/translations/$file" ]; then
        cp "$qt/translations/$file" "$stage/translations/"
    else
        cp "/usr/share/qt5/translations/$file" "$stage/translations/"
    fi
done

# The DLLs each binary imports that are found in the search folders (the system's own are not).
pending=("$stage"/*.exe "$stage"/platforms/*.dll "$stage"/styles/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
    binary=${pending[0]}
    pending=("${pending[@]:1}")
    for dll in $($target-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
        [ -e "$stage/$dll" ] && continue
        for folder in "${search[@]}"; do
            if [ -f "$folder/$dll" ]; then
                cp "$folder/$dll" "$stage/"
                pending+=("$stage/$dll")
                break
            fi
        done
    done
done
$target-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll

# Relative Windows paths, for the uninstaller to remove these and nothing else.
(cd "$stage" && find . -type f ! -name installed-files.nsh | sed 's|^\./||' | sort |
    sed 's|/|\\|g; s|.*|Delete "$INSTDIR\\&"|') > "$stage/installed-files.nsh"
