# Runs test suites one after another, whatever each ends with, and adds up their checks: sourced
# by scripts/test and the scripts that run several suites. A suite's total is its last line when
# that reads "N passed, N failed" (", N skipped" after it too), else CTest's summary ("…, F tests
# failed out of T", the tests it skipped listed after it); a suite that prints neither counts as
# one failure, and so does one that exits non-zero with no failure counted. A skipped test counts
# as neither passed nor failed. The names of failed checks (lines starting "FAIL") and of failed
# CTest tests are kept, after their suite's name, for the recap.

suites_passed=0
suites_failed=0
suites_skipped=0
suites_failures=()

# run_suite NAME COMMAND [ARG...]: runs the command with its output shown and kept.
run_suite() {
    local name=$1 log status passed=0 failed=0 skipped=0 total line
    shift
    log=$(mktemp)
    echo "==== $name"
    # Also under set -e: a failing suite is counted, not the end of the caller.
    "$@" 2>&1 | tee "$log" && status=0 || status=${PIPESTATUS[0]}
    if total=$(grep -v '^[[:space:]]*$' "$log" | tail -1 |
        grep -E '^([A-Za-z-]+: )?[0-9]+ passed, [0-9]+ failed(, [0-9]+ skipped)?$'); then
        read -r passed failed <<<"$(sed -E 's/^([A-Za-z-]+: )?([0-9]+) passed, ([0-9]+) failed.*/\2 \3/' <<<"$total")"
        skipped=$(sed -nE 's/.*, ([0-9]+) skipped$/\1/p' <<<"$total")
        skipped=${skipped:-0}
        # A suite of suites has named its failures already, after its own suite names.
        while IFS= read -r line; do
            suites_failures+=("$line")
        done < <(if grep -qx '==== what failed' "$log"; then
            sed -n '/^==== what failed$/,$p' "$log" | grep -E '^FAIL '
        else
            awk -v name="$name" 'sub(/^FAIL +/, "") { print "FAIL  " name ": " $0 }' "$log"
        fi)
    elif total=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$' "$log" | tail -1) &&
        [ -n "$total" ]; then
        failed=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$total")
        skipped=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" | grep -c '(Skipped)$' || true)
        passed=$((${total##* } - failed - skipped))
        while IFS= read -r line; do
            suites_failures+=("FAIL  $name: $line")
        done < <(sed -n '/^The following tests FAILED:/,$p' "$log" |
            sed -nE 's/^[[:space:]]+[0-9]+ - (.*) \([^)]*\)$/\1/p')
    else
        failed=1
        suites_failures+=("FAIL  $name: ended (exit status $status) without a total")
        status=0
    fi
    if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
        failed=1
        suites_failures+=("FAIL  $name: exit status $status")
    fi
    rm -f "$log"
    suites_passed=$((suites_passed + passed))
    suites_failed=$((suites_failed + failed))
    suites_skipped=$((suites_skipped + skipped))
}

# Prints the failures again, then the whole run's total as the last line; fails when
# anything failed.
finish_suites() {
    if [ "${#suites_failures[@]}" -ne 0 ]; then
        echo "==== what failed"
        printf '%s\n' "${suites_failures[@]}"
    fi
    echo "$suites_passed passed, $suites_failed failed$([ "$suites_skipped" -eq 0 ] || echo ", $suites_skipped skipped")"
    [ "$suites_failed" -eq 0 ]
}
