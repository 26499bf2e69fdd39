#!/usr/bin/env bash
# Proves the set-up on a new machine: makes a minimal Debian 12 root from Debian's archive, clones
# this checkout's committed HEAD into it, runs the project's own set-up there, then make stages
# inside it. A package that some stage needs but no set-up list names fails here, where a clean
# clone on a used machine would pass.
#   scripts/fresh-check.sh [make target ...]       default: test (every stage)
#   FRESH_DIR=dir          where the root is made (default /var/tmp/brevane-fresh; made anew each run)
#   FRESH_SHARE_CCACHE=0   compile from nothing instead of sharing this machine's compiler cache
#                          (the cache holds objects only, never packages, so sharing it changes
#                          nothing a missing package would break; it only saves build time)
#   FRESH_KEEP=1           leave the root in place afterwards
# Needs root: mmdebstrap (scripts/setup.sh --fresh-check), chroot, mounts and a network namespace.
set -euo pipefail

# The whole script is read before it runs, so that editing it during a run changes nothing.
main() {
  repo="$(cd "$(dirname "$0")/.." && pwd)"
  targets=("$@")
  [ ${#targets[@]} -gt 0 ] || targets=(test)
  fresh_dir="${FRESH_DIR:-/var/tmp/brevane-fresh}"
  root="$fresh_dir/root"
  local share_ccache="${FRESH_SHARE_CCACHE:-1}" sources=/etc/apt/sources.list.d/debian.sources
  [ -f "$sources" ] || sources=/etc/apt/sources.list

  if [ "$(id -u)" -ne 0 ]; then echo "fresh-check: needs root (chroot, mounts)" >&2; exit 2; fi
  command -v mmdebstrap >/dev/null || bash "$repo/scripts/setup.sh" --fresh-check

  mounted=()
  trap cleanup EXIT
  start=$(date +%s)

  remove_root
  mkdir -p "$fresh_dir"
  step "minimal Debian 12 root in $root"
  mmdebstrap --quiet --variant=apt --include=ca-certificates,git,make,sudo bookworm "$root" "$sources"

  # What a new machine here has beyond a bare Debian: the certificate authorities its network
  # needs, and name resolution. dpkg skips its per-file syncs: the root is thrown away anyway.
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/" 2>/dev/null || true
  cp /etc/resolv.conf /etc/hosts "$root/etc/"
  chroot "$root" update-ca-certificates >/dev/null
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/fresh-check-unsafe-io"

  mount_at -t proc proc "$root/proc"
  mount_at -t sysfs sysfs "$root/sys"
  mount_at --rbind /dev "$root/dev"
  mount_at -t tmpfs tmpfs "$root/tmp"
  mount_at -t tmpfs tmpfs "$root/dev/shm"
  if [ "$share_ccache" = 1 ] && command -v ccache >/dev/null; then
    local cache
    cache="$(ccache -k cache_dir 2>/dev/null || echo "$HOME/.cache/ccache")"
    mkdir -p "$cache"
    mount_at --bind "$cache" "$root/root/.cache/ccache"
  fi

  local commit
  commit="$(git -C "$repo" rev-parse HEAD)"
  step "clone of $commit into /src/brevane"
  git clone --quiet --no-local "$repo" "$root/src/brevane"
  git -C "$root/src/brevane" checkout --quiet "$commit"

  # Every set-up list the targets need, with the network: the stages then find their packages
  # installed and need none.
  local lists='bash scripts/setup.sh && bash scripts/setup.sh --arm64-engine && bash scripts/setup.sh --windows >/dev/null'
  case " ${targets[*]} " in *" test-arm64 "*) lists+=' && bash scripts/setup.sh --arm64' ;; esac
  step "set-up as a new user runs it ($(elapsed) so far)"
  chroot "$root" "${root_env[@]}" bash -c "cd /src/brevane && $lists"

  # The stages in a network namespace of their own (loopback only): their X servers, JACK and
  # page servers cannot meet this machine's, and nothing they do can reach out.
  step "make ${targets[*]} in the root ($(elapsed) so far)"
  local status=0
  unshare --net -- bash -c 'ip link set lo up && exec "$@"' _ \
    chroot "$root" "${root_env[@]}" bash -c 'cd /src/brevane && make "$@"' _ "${targets[@]}" || status=$?
  step "done in $(elapsed): make ${targets[*]} $([ $status -eq 0 ] && echo passed || echo "FAILED ($status)")"
  return $status
}

# A new machine's plain environment, for every command inside the root.
root_env=(/usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  LANG=C.UTF-8 TERM=dumb "CI=${CI:-}" NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)

# A bind mount left behind would share the device of what it shows (the compiler cache, /dev),
# so nothing is deleted while anything is still mounted below the root.
remove_root() {
  [ -d "$root" ] || return 0
  if findmnt -rno TARGET | grep -q "^$root/"; then
    echo "fresh-check: something is still mounted under $root; left in place" >&2
    return 1
  fi
  rm -rf --one-file-system "$root"
}

cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  if [ "${FRESH_KEEP:-0}" != 1 ]; then remove_root; fi
}

mount_at() { local target="${*: -1}"; mkdir -p "$target"; mount "$@" && mounted+=("$target"); }
step() { echo "== fresh-check: $*"; }
elapsed() { echo "$(( $(date +%s) - start )) s"; }

main "$@"
exit $?
