# Checks for the shell-script tests (sourced): check <description> <expected> <actual>
# counts and prints each comparison; finish_checks ends with the summary and a non-zero
# status when any failed.
passes=0
failures=0
check() {
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
    passes=$((passes + 1))
  else
    echo "FAILED: $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}
finish_checks() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
