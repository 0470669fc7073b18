# Sourced by the end-to-end scripts: results and the polling wait.
#   fail WHAT / pass WHAT: one line each; failures counts the fails.
#   wait_for COMMAND...: polls the command every 0.1 s until it succeeds;
#   false after LIMIT seconds (generous: a loaded machine only makes a test
#   slower).

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

LIMIT=${LIMIT:-60}
wait_for() {
    local deadline=$(($(date +%s) + LIMIT))
    until "$@"; do
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}
