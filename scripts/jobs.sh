# Sourced by the build scripts: `parallel_jobs <megabytes>` prints how many compile jobs to run side by side,
# each needing about that much memory: one per core this process may use, fewer when the free memory holds
# fewer (a JUCE module's compile takes up to about 1.2 GB, with MinGW about 1.5). CARVELLE_JOBS overrides it.
parallel_jobs() {
    if [ -n "${CARVELLE_JOBS:-}" ]; then
        echo "$CARVELLE_JOBS"
        return
    fi
    local cores available_mb fit
    cores=$(nproc)
    available_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
    fit=$((available_mb / $1))
    if [ "$fit" -lt 1 ]; then
        fit=1
    fi
    echo $((fit < cores ? fit : cores))
}
