#!/usr/bin/env bash
# The Debian package as a user meets it: lintian finds no error in it; `apt-get install` of the
# .deb puts the LV2 bundle where lilv looks without LV2_PATH, brevane-render on the PATH and the
# man pages where man finds them; removing the package takes every one of its files away again.
# usage: scripts/check-package.sh BUILD_DIR     (after `cmake --build BUILD_DIR --target package`)
# Needs root (or sudo). Refuses to run when a brevane package is installed already: that one is
# not ours to remove.
set -euo pipefail

build="${1:?usage: check-package.sh BUILD_DIR}"
# shellcheck source=/dev/null
source "$build/packaging/check-package.env" # version, lv2_uri
deb="$(realpath "$build")/brevane_${version}_$(dpkg --print-architecture).deb"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q "$@"; }
fail() { echo "check-package: FAIL: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' brevane 2>/dev/null | grep -q "install ok installed"; }

[ -f "$deb" ] || fail "$deb not found (cmake --build $build --target package)"
if installed; then fail "a brevane package is installed already; remove it first (apt-get remove brevane)"; fi

echo "check-package: lintian $deb"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

# From here on the package is on the machine: whatever happens, it goes again.
remove() { if installed; then apt_get purge brevane >/dev/null || true; fi; }
trap remove EXIT

apt_get install --no-install-recommends "$deb"
mapfile -t files < <(dpkg-query -L brevane | while read -r path; do [ -d "$path" ] || echo "$path"; done)
echo "check-package: the package installed ${#files[@]} files"

unset LV2_PATH
lv2ls | grep -qxF "$lv2_uri" || fail "lv2ls does not list $lv2_uri"
hash -r
[ "$(command -v brevane-render)" = /usr/bin/brevane-render ] || fail "brevane-render is not on the PATH"
brevane-render --help | grep -q "^usage: brevane-render" || fail "brevane-render --help"
[ "$(command -v brevane)" = /usr/bin/brevane ] || fail "brevane (the Standalone) is not on the PATH"
[ "$(command -v brevane-desktop)" = /usr/bin/brevane-desktop ] || fail "brevane-desktop is not on the PATH"
[ -f /usr/share/brevane/pipewire/brevane-desktop.conf ] || fail "the desktop widener's configuration is missing"
for page in brevane brevane-render brevane-desktop; do
  man -w "$page" >/dev/null || fail "man does not find $page(1)"
done
[ -f /usr/lib/vst3/Brevane.vst3/Contents/x86_64-linux/Brevane.so ] || [ "$(dpkg --print-architecture)" != amd64 ] \
  || fail "the VST3 bundle is not in /usr/lib/vst3"

apt_get purge brevane >/dev/null
trap - EXIT
hash -r
if lv2ls | grep -qxF "$lv2_uri"; then fail "lv2ls still lists $lv2_uri after removal"; fi
if command -v brevane-render >/dev/null; then fail "brevane-render is still on the PATH after removal"; fi
for path in "${files[@]}" /usr/lib/lv2/Brevane.lv2 /usr/lib/vst3/Brevane.vst3 /usr/share/doc/brevane /usr/share/brevane; do
  if [ -e "$path" ]; then fail "$path is still there after removal"; fi
done
echo "check-package: ok (lintian, install, lv2ls, PATH, man, removal)"
