# Sourced: starts a virtual X display (Xvfb) for this shell and its children, sets DISPLAY, and stops the display
# when the shell exits.
for number in $(seq 90 140); do
    if [ ! -e "/tmp/.X${number}-lock" ] && [ ! -e "/tmp/.X11-unix/X${number}" ]; then
        Xvfb ":${number}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        virtual_display_pid=$!
        trap 'kill "$virtual_display_pid" 2>/dev/null || true' EXIT
        export DISPLAY=":${number}"
        for _ in $(seq 50); do
            [ -e "/tmp/.X11-unix/X${number}" ] && break
            sleep 0.1
        done
        break
    fi
done
