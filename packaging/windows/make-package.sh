#!/usr/bin/env bash
# Stages the Windows build's files (cmake --install, stripped) and makes the installer and the zip
# of them: packaging/windows/make-package.sh BUILD_DIR VERSION BASE_NAME NSIS_SCRIPT
set -euo pipefail
build="$1" version="$2" base="$3" script="$4"

stage="$build/windows-stage"
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip --component brevane >/dev/null
size_kb="$(du -sk "$stage" | cut -f1)"

installer="$build/$base-setup.exe"
rm -f "$installer"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$installer" -DSIZE_KB="$size_kb" "$script"

# The zip holds one folder named like the package, as people expect to unpack it.
zip="$build/$base.zip"
rm -rf "$build/zip-root" "$zip"
mkdir -p "$build/zip-root"
cp -r "$stage" "$build/zip-root/$base"
(cd "$build/zip-root" && cmake -E tar cf "$zip" --format=zip "$base")
rm -rf "$build/zip-root"

echo "windows-package: $installer ($(du -k "$installer" | cut -f1) KiB), $zip ($(du -k "$zip" | cut -f1) KiB)"
