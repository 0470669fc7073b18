# Sourced by the end-to-end scripts: starts a private Xvfb server with GLX on
# a free display and exports DISPLAY for it; stop_xvfb ends it again.
#   start_xvfb WIDTHxHEIGHTxDEPTH WORKDIR

XVFB_PID=""

start_xvfb() {
    local screen=$1 work=$2
    # -displayfd: the server picks a free display itself and writes its
    # number to the descriptor once it accepts connections.  -noreset keeps
    # root window properties when the last client disconnects.
    : >"$work/xvfb.display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset +extension GLX \
        3>"$work/xvfb.display" 2>"$work/xvfb.log" &
    XVFB_PID=$!
    local waited=0
    until grep -q '^[0-9][0-9]*$' "$work/xvfb.display" 2>/dev/null; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            cat "$work/xvfb.log" >&2
            return 1
        fi
        if [ "$waited" -ge 600 ]; then
            echo "Xvfb gave no display number within 60 s" >&2
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=":$(head -n1 "$work/xvfb.display")"
}

stop_xvfb() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    fi
}
