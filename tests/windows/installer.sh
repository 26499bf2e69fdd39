#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own made fresh for the run: it installs
# silently where it says, the installed VST3 plays bit for bit what the Linux build plays, and the
# silent uninstall leaves the folders and the programs list as they were before.
#   installer.sh WINE_RUN INSTALLER WINDOWS_TESTS LINUX_TESTS PREFIX
set -euo pipefail
wine_run="$1" installer="$2" windows_tests="$3" linux_tests="$4" prefix="$5"

for file in "$installer" "$windows_tests" "$linux_tests"; do
  if [ ! -f "$file" ]; then echo "missing $file (make windows builds the installer, make build the Linux tests)" >&2; exit 1; fi
done

# The launcher's prefix and wineserver's: both this test's own.
export BREVANE_WINEPREFIX="$prefix" WINEPREFIX="$prefix"
rm -rf "$prefix"
work="$(mktemp -d "${TMPDIR:-/tmp}/brevane-installer.XXXXXX")"
cleanup() { wineserver -k >/dev/null 2>&1 || true; rm -rf "$work" "$prefix"; }
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }
wait_for_wine() { wineserver -w; }

"$wine_run" wineboot --init >/dev/null 2>&1
wait_for_wine

drive="$prefix/drive_c"
vst3_dir="$drive/Program Files/Common Files/VST3/Brevane.vst3"
program_dir="$drive/Program Files/Tessarine/Brevane"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Brevane.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarine Brevane'

# As on a machine with other plug-ins: the common VST3 folder exists and holds another bundle,
# which the install and the uninstall leave alone.
other="$drive/Program Files/Common Files/VST3/Other.vst3/Contents/x86_64-win"
mkdir -p "$other" && echo "someone else's plug-in" > "$other/Other.vst3"

# What the folders an install touches hold before it.
snapshot() { (cd "$drive" && find "Program Files" "ProgramData/Microsoft/Windows/Start Menu" | LC_ALL=C sort); }
snapshot > "$work/before"

# Silent install. The installer returns before its work is done only if it starts others: wait
# for every process in the prefix.
"$wine_run" "$installer" /S
wait_for_wine

for file in "$vst3_dir/Contents/x86_64-win/Brevane.vst3" "$drive/Program Files/Common Files/CLAP/Brevane.clap" "$program_dir/Brevane.exe" "$program_dir/brevane-render.exe" \
            "$program_dir/LICENSE.txt" "$program_dir/BrevaneSans-OFL.txt" "$program_dir/README.md" \
            "$program_dir/Uninstall.exe" "$shortcut"; do
  [ -s "$file" ] || fail "not installed: ${file#"$drive/"}"
done
echo "installed: $(cd "$drive" && find "Program Files/Common Files/VST3/Brevane.vst3" "Program Files/Tessarine" -type f | wc -l) files and the Start-menu entry"

registry="$("$wine_run" reg query "$uninstall_key" 2>/dev/null | tr -d '\r')" || fail "no programs-list entry ($uninstall_key)"
for value in "DisplayName    REG_SZ    Brevane" "Publisher    REG_SZ    Tessarine" "DisplayVersion    REG_SZ    " \
             'UninstallString    REG_SZ    "C:\Program Files\Tessarine\Brevane\Uninstall.exe"'; do
  grep -qF "$value" <<<"$registry" || fail "programs-list entry lacks '$value': $registry"
done
echo "programs list: $(grep -F DisplayName <<<"$registry" | sed 's/ \+/ /g')"

# The installed plug-in, loaded from the common VST3 folder through the framework's Windows host,
# plays exactly what the Linux build plays (and what the engine's model says: the test checks).
installed_module='C:\Program Files\Common Files\VST3\Brevane.vst3\Contents\x86_64-win\Brevane.vst3'
BREVANE_VST3_UNDER_TEST="$installed_module" BREVANE_VST3_PLAYED="$(winepath -w "$work/windows.f32" 2>/dev/null)" \
  "$wine_run" "$windows_tests" --gtest_filter='Vst3Plugin.*' --gtest_brief=1 | tr -d '\r' | tail -n 3 \
  || fail "the installed VST3's tests failed"
BREVANE_VST3_PLAYED="$work/linux.f32" "$linux_tests" --gtest_filter='Vst3Plugin.ProcessesLikeTheEngine' --gtest_brief=1 \
  >/dev/null || fail "the Linux build's VST3 test failed"
[ -s "$work/windows.f32" ] || fail "the installed VST3 played nothing"
cmp "$work/linux.f32" "$work/windows.f32" || fail "the installed VST3 plays other bits than the Linux build"
echo "installed VST3 and Linux VST3: the same $(( $(stat -c %s "$work/linux.f32") / 4 )) samples, bit for bit"

# Silent uninstall: every installed file, the Start-menu entry and the programs-list entry go.
"$wine_run" 'C:\Program Files\Tessarine\Brevane\Uninstall.exe' /S
wait_for_wine
snapshot > "$work/after"
diff -u "$work/before" "$work/after" || fail "the uninstall left the folders otherwise than it found them (above)"
if "$wine_run" reg query "$uninstall_key" >/dev/null 2>&1; then fail "the programs-list entry is still there"; fi
if "$wine_run" reg query 'HKLM\Software\Tessarine' >/dev/null 2>&1; then fail "HKLM\\Software\\Tessarine is still there"; fi
[ "$(cat "$other/Other.vst3")" = "someone else's plug-in" ] || fail "the other plug-in was touched"
echo "uninstalled: the folders are as they were, the registry keys are gone"
