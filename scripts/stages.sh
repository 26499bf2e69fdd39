#!/usr/bin/env bash
# Runs make targets as the stages of one check, every stage even after one has failed, so that one
# failure cannot hide the others; ends with a table of every stage, its verdict and what it cost,
# and exits non-zero if any stage failed.
#   stages.sh <title> <stage>=<make target> [<stage>=<make target> ...]
set -u
title=$1
shift

names=() verdicts=() costs=()
failed=0
for entry in "$@"; do
  name=${entry%%=*}
  target=${entry#*=}
  start=$(date +%s)
  echo "== stage ${name} (make ${target})"
  make --no-print-directory "${target}"
  status=$?
  cost=$(( $(date +%s) - start ))
  if [ "${status}" -eq 0 ]; then verdict=passed; else verdict="FAILED (${status})"; failed=$((failed + 1)); fi
  echo "== stage ${name}: ${cost} s, ${verdict}"
  names+=("${name}") verdicts+=("${verdict}") costs+=("${cost}")
done

total=0
echo
echo "== ${title}: every stage"
printf '%-16s %-12s %8s\n' stage verdict seconds
for i in "${!names[@]}"; do
  printf '%-16s %-12s %8s\n' "${names[$i]}" "${verdicts[$i]}" "${costs[$i]}"
  total=$((total + costs[i]))
done
printf '%-16s %-12s %8s\n' total "" "${total}"
echo "stages: $(( ${#names[@]} - failed )) passed, ${failed} failed"
[ "${failed}" -eq 0 ]
