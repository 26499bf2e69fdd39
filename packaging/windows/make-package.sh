#!/usr/bin/env bash
# Stages the Windows build's files (cmake --install, stripped) and makes the installer and the zip
# of them: packaging/windows/make-package.sh BUILD_DIR VERSION BASE_NAME NSIS_SCRIPT
set -euo pipefail
build="$1" version="$2" base="$3" script="$4"

# The same commit gives the same installer and zip (docs/REPRODUCIBLE.md): the stripped binaries'
# PE headers (strip stamps them with SOURCE_DATE_EPOCH, else with the time it runs) and every
# staged file get the commit's time, modes do not follow the umask, the zip lists its entries
# sorted, and its DOS times are written in UTC whatever the builder's time zone and user.
source_dir="$(cd "$(dirname "$script")/../.." && pwd)"
epoch="$(bash "$source_dir/scripts/source-date-epoch.sh" "$source_dir")"
export SOURCE_DATE_EPOCH="$epoch"

stage="$build/windows-stage"
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip --component brevane >/dev/null

chmod -R u+rwX,go=u,go-w "$stage"
find "$stage" -exec touch -h -d "@$epoch" {} +
# The installed size from the files' own sizes: du's count of blocks follows the file system.
size_kb="$(find "$stage" -type f -printf '%s\n' | awk '{ total += $1 } END { printf "%d", (total + 1023) / 1024 }')"

installer="$build/$base-setup.exe"
rm -f "$installer"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$installer" -DSIZE_KB="$size_kb" "$script"

# The zip holds one folder named like the package, as people expect to unpack it.
zip="$build/$base.zip"
rm -rf "$build/zip-root" "$zip"
mkdir -p "$build/zip-root"
cp -a "$stage" "$build/zip-root/$base"
# zip -X leaves out the owner's user and group ids, -D the folder entries (unpacking makes them).
(cd "$build/zip-root" && find "$base" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 "$zip" -@)
rm -rf "$build/zip-root"

echo "windows-package: $installer ($(du -k "$installer" | cut -f1) KiB), $zip ($(du -k "$zip" | cut -f1) KiB)"
