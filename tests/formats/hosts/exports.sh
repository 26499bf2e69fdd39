#!/usr/bin/env bash
# Lists the dynamic symbols a built plug-in binary defines and fails if any is not one of the
# entry points given: a plug-in must not export the framework, its runtime or host libraries.
#   exports.sh <binary> <entry point>...
set -euo pipefail
binary=$1
shift
[ -f "$binary" ] || { echo "no such binary: $binary"; exit 1; }
exported=$(nm -D --defined-only "$binary" | awk '{ print $NF }' | sort -u)
echo "$binary exports:"
echo "$exported" | sed 's/^/  /'
unexpected=$(echo "$exported" | grep -vxF -f <(printf '%s\n' "$@") || true)
if [ -n "$unexpected" ]; then
  echo "not an entry point:"
  echo "$unexpected" | sed 's/^/  /'
  exit 1
fi
missing=0
for entry in "$@"; do
  echo "$exported" | grep -qxF "$entry" || { echo "entry point missing: $entry"; missing=1; }
done
exit $missing
