#!/usr/bin/env bash
# Builds the packages of the current commit twice, in two scratch clones, and checks that they are
# the same bytes (docs/REPRODUCIBLE.md). The two builds differ in everything a build should not
# depend on:
#   clone path     <work>/a/brevane   and   <work>/second-build/elsewhere/brevane-clone
#   time           one after the other (minutes apart); SOURCE_DATE_EPOCH is never set by hand
#   time zone      UTC                and   Pacific/Kiritimati (UTC+14)
#   locale         C.UTF-8            and   LANG=fr_FR.UTF-8 (whatever the machine makes of it)
#   umask          022                and   077
#   user           the caller         and   another user id (setpriv, when run as root; otherwise
#                                             only HOME, USER and LOGNAME differ)
#   compiler cache ccache as usual    and   CCACHE_DISABLE=1, so a cached object cannot hide a
#                                             difference
# Then it compares the SHA-256 of every package, and for each that differs runs diffoscope and
# prints where the difference is. Exit status 0 when all are the same.
#
#   scripts/reproducible-check.sh [PART...]     PART: linux (the .deb and .tar.gz), windows (the
#                                               installer and the zip), arm64 (the AArch64 .deb and
#                                               .tar.gz); default linux windows
#   scripts/reproducible-check.sh --self-test   the check must catch a build folder and a time let
#                                               into the renderer (BREVANE_REPRODUCIBLE_TEST_LEAK)
#   REPRO_WORK=dir      scratch folder (default: a new one under /tmp); kept when a check fails
#   REPRO_CACHE=1       the second build uses the compiler cache too (and the caller's user id and
#                       locale):
#                       much quicker once the cache is warm, but it checks linking and packaging
#                       only, since a cached object would hide a compiler output that differs
#   REPRO_JOBS=n        parallel compile jobs (default: nproc)
# Needs scripts/setup.sh --reproducible (and --arm64 for the arm64 part).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
jobs="${REPRO_JOBS:-$(nproc 2>/dev/null || echo 2)}"

self_test=0
parts=()
for arg in "$@"; do
  case "$arg" in
    --self-test) self_test=1 ;;
    linux|windows|arm64) parts+=("$arg") ;;
    *) echo "usage: $0 [--self-test] [linux] [windows] [arm64]" >&2; exit 2 ;;
  esac
done
if [ ${#parts[@]} -eq 0 ]; then
  if [ $self_test = 1 ]; then parts=(linux); else parts=(linux windows); fi
fi

for tool in git cmake ninja diffoscope sha256sum; do
  command -v "$tool" >/dev/null || { echo "reproducible-check: $tool missing (scripts/setup.sh --reproducible)" >&2; exit 2; }
done

commit="$(git -C "$repo" rev-parse HEAD)"
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "reproducible-check: the working tree has changes that are not committed; the check builds the commit $commit only"
fi

work="${REPRO_WORK:-$(mktemp -d /tmp/brevane-repro.XXXXXX)}"
mkdir -p "$work"
chmod 755 "$work"
started=$(date +%s)
echo "reproducible-check: commit $commit, parts: ${parts[*]}, scratch folder $work"
if [ $self_test = 1 ]; then
  echo "reproducible-check: SELF-TEST: both builds let their build folder and time into brevane-render"
fi

# The static Windows libraries are built once per machine (scripts/windows-deps.sh); both builds
# use one copy of them that the other user can read. (They are not what is checked here.)
windows_deps=""
if [[ " ${parts[*]} " == *" windows "* ]]; then
  cached="$(bash "$here/windows-deps.sh")"
  windows_deps="$work/windows-deps"
  rm -rf "$windows_deps"
  cp -a "$cached" "$windows_deps"
  grep -rlF "$cached" "$windows_deps" | while read -r f; do sed -i "s|$cached|$windows_deps|g" "$f"; done
  chmod -R a+rX "$windows_deps"
fi

# The second build runs as another user when this one may switch.
other_uid=""
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  other_uid="${REPRO_UID:-4242}"
fi

# build OUT CLONE_DIR: makes the packages of every part in CLONE_DIR (a clone of the commit); the
# caller has set the environment that differs. The log goes to OUT/build.log, the list of packages
# made to OUT/packages.
build() {
  local out="$1" src="$2"
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBREVANE_BUILD_TESTS=OFF -DBREVANE_BUILD_BENCH=OFF)
  local part
  : > "$out/packages"
  for part in $parts_list; do
    case "$part" in
      linux)
        cmake -S "$src" -B "$src/build" "${common[@]}" || return 1
        cmake --build "$src/build" -j "$jobs" || return 1
        cmake --build "$src/build" --target package || return 1
        ls "$src"/build/brevane_*.deb "$src"/build/brevane-*.tar.gz >> "$out/packages" || return 1 ;;
      arm64)
        cmake -S "$src" -B "$src/build-arm64" "${common[@]}" \
          -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-aarch64-linux-gnu.cmake" || return 1
        cmake --build "$src/build-arm64" -j "$jobs" || return 1
        cmake --build "$src/build-arm64" --target package || return 1
        ls "$src"/build-arm64/brevane_*.deb "$src"/build-arm64/brevane-*.tar.gz >> "$out/packages" || return 1 ;;
      windows)
        cmake -S "$src" -B "$src/build-windows" "${common[@]}" \
          -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-x86_64-w64-mingw32.cmake" \
          -DBREVANE_WINDOWS_DEPS="$windows_deps" || return 1
        cmake --build "$src/build-windows" -j "$jobs" || return 1
        cmake --build "$src/build-windows" --target windows-package || return 1
        ls "$src"/build-windows/Brevane-*-setup.exe "$src"/build-windows/Brevane-*.zip >> "$out/packages" || return 1 ;;
    esac
  done > "$out/build.log" 2>&1
}

# clone UMASK DIR: the commit, checked out under that umask.
clone() {
  (umask "$1"; mkdir -p "$(dirname "$2")"
   git clone -q --no-hardlinks "$repo" "$2" && git -C "$2" checkout -q --detach "$commit")
}

parts_list="${parts[*]}"
leak=""
if [ $self_test = 1 ]; then leak="path,time"; fi

# The first build: this user, UTC, C.UTF-8, umask 022, the compiler cache as usual.
first_out="$work/first"
mkdir -p "$first_out"
clone 022 "$work/a/brevane"
t0=$(date +%s)
if ! (umask 022; export TZ=UTC LC_ALL=C.UTF-8 BREVANE_REPRODUCIBLE_TEST_LEAK="$leak"; unset SOURCE_DATE_EPOCH
      build "$first_out" "$work/a/brevane"); then
  echo "reproducible-check: the first build failed; its log: $first_out/build.log" >&2
  tail -n 30 "$first_out/build.log" >&2; exit 1
fi
t1=$(date +%s)
echo "reproducible-check: first build  $((t1 - t0)) s (ccache on; log $first_out/build.log)"

# The second build: another path, user, time zone, locale and umask, no compiler cache. (The
# self-test keeps the cache: the leak must show through it too, and it saves the cold build.)
second_out="$work/second-build"
second_src="$second_out/elsewhere/brevane-clone"
mkdir -p "$second_out/home"
clone 077 "$second_src"
ccache_disable=1 ccache_dir="" second_locale=(LANG=fr_FR.UTF-8 LANGUAGE=fr)
if [ $self_test = 1 ] || [ -n "${REPRO_CACHE:-}" ]; then
  # ccache keys on the locale (it keeps the compiler's messages): the same one, or nothing hits.
  ccache_disable="" other_uid="" second_locale=(LC_ALL=C.UTF-8 ${LANG:+LANG="$LANG"})
  ccache_dir="$(ccache -k cache_dir 2>/dev/null || true)"
fi
as_other=()
if [ -n "$other_uid" ]; then
  chown -R "$other_uid:$other_uid" "$second_out"
  as_other=(setpriv "--reuid=$other_uid" "--regid=$other_uid" --clear-groups)
fi
if ! "${as_other[@]}" env -i PATH="$PATH" HOME="$second_out/home" USER=builder LOGNAME=builder \
       TZ=Pacific/Kiritimati "${second_locale[@]}" ${ccache_disable:+CCACHE_DISABLE=1} ${ccache_dir:+CCACHE_DIR="$ccache_dir"} \
       BREVANE_REPRODUCIBLE_TEST_LEAK="$leak" repo="$repo" commit="$commit" jobs="$jobs" \
       windows_deps="$windows_deps" parts_list="$parts_list" \
       bash -c "umask 077; $(declare -f build); build '$second_out' '$second_src'"; then
  echo "reproducible-check: the second build failed; its log: $second_out/build.log" >&2
  tail -n 30 "$second_out/build.log" >&2; exit 1
fi
t2=$(date +%s)
echo "reproducible-check: second build $((t2 - t1)) s (ccache $([ -n "$ccache_disable" ] && echo off || echo on)${other_uid:+, user id $other_uid}; log $second_out/build.log)"

# Compare, package by package (matched by name).
mapfile -t first < "$first_out/packages"
if [ ${#first[@]} -eq 0 ] || [ "$(wc -l < "$second_out/packages")" -ne ${#first[@]} ]; then
  echo "reproducible-check: the builds made different lists of packages" >&2; exit 1
fi
different=0
differing=()
: > "$work/SHA256SUMS"
printf '\n%-40s %-18s %-18s %s\n' package "first build" "second build" verdict
for a in "${first[@]}"; do
  b="$(grep -F "/$(basename "$a")" "$second_out/packages" | head -n 1)"
  ha="$(sha256sum "$a" | cut -d' ' -f1)"
  hb="$( [ -n "$b" ] && sha256sum "$b" | cut -d' ' -f1 || echo missing)"
  if [ "$ha" = "$hb" ]; then verdict=same; else verdict=DIFFERENT; different=$((different + 1)); differing+=("$a|$b"); fi
  printf '%-40s %-18s %-18s %s\n' "$(basename "$a")" "${ha:0:16}" "${hb:0:16}" "$verdict"
  echo "$ha  $(basename "$a")" >> "$work/SHA256SUMS"
done

for pair in "${differing[@]}"; do
  a="${pair%%|*}" b="${pair#*|}"
  [ -n "$b" ] || continue
  report="$work/diffoscope-$(basename "$a").txt"
  echo
  echo "reproducible-check: $(basename "$a") differs; diffoscope's whole report: $report"
  diffoscope --no-progress --text "$report" "$a" "$b" >/dev/null 2>&1 || true
  # Where: for each place with differing lines, the chain of members diffoscope went down (its
  # "├── name" lines, one level per "│"), then the first differing lines themselves.
  awk -v limit=10 '
    /├── / {
      prefix = substr($0, 1, index($0, "├── ") - 1)
      depth = gsub(/│/, "", prefix)
      stack[depth] = substr($0, index($0, "├── ") + length("├── "))
      current = depth; inside = 1; shown = 0; next
    }
    inside && !shown && /^[│ ]*[-+@┄]/ {
      chain = stack[0]
      for (i = 1; i <= current; i++) chain = chain " › " stack[i]
      if (!(chain in seen)) { seen[chain] = 1; print "    at: " chain; if (++count >= limit) exit }
      shown = 1
    }' "$report" || true
  { grep -E '^[│ ]+[-+][^-+]' "$report" | grep -v 'file list' | head -n 6 | sed -E 's/^[│ ]*/    /' | cut -c1-160; } || true
done

total=$(( $(date +%s) - started ))
echo
if [ $self_test = 1 ]; then
  # The leak must be caught, in the renderer.
  if [ $different -gt 0 ] && grep -qs 'brevane-render' "$work"/diffoscope-*.txt && grep -qs 'built in\|built at' "$work"/diffoscope-*.txt; then
    echo "reproducible-check: SELF-TEST PASSED: the leaked path and time were found ($different package(s) differ, diffoscope points at brevane-render); ${total} s"
    [ -z "${REPRO_WORK:-}" ] && rm -rf "$work"
    exit 0
  fi
  echo "reproducible-check: SELF-TEST FAILED: the leak into brevane-render was not reported (scratch folder $work)" >&2
  exit 1
fi
if [ $different -gt 0 ]; then
  echo "reproducible-check: FAILED: $different of ${#first[@]} packages differ (scratch folder kept: $work); ${total} s" >&2
  exit 1
fi
echo "reproducible-check: PASSED: all ${#first[@]} packages are the same bytes (SHA-256 in $work/SHA256SUMS); ${total} s"
[ -z "${REPRO_WORK:-}" ] && rm -rf "$work"
exit 0
