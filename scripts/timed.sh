#!/usr/bin/env bash
# Runs one stage of a make target and says how long it took, so that every CI log shows what
# each stage costs.   timed.sh <stage name> <command> [args...]
name=$1
shift
start=$(date +%s)
"$@"
status=$?
echo "== stage ${name}: $(( $(date +%s) - start )) s$([ $status -eq 0 ] || echo ", FAILED ($status)")"
exit $status
