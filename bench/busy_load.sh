# shellcheck shell=bash
# Sourced by the benchmark scripts. start_load N JUDGE DIR starts N loops of
# JUDGE (each in a folder of its own below DIR) in the background;
# stop_load ends them. Both keep the loops' ids in load_pids.
load_pids=()
start_load() {
    local count=$1 judge=$2 dir=$3 i
    for i in $(seq "$count"); do
        mkdir -p "$dir/load$i"
        (cd "$dir/load$i" && while :; do "$judge" >/dev/null 2>&1; done) &
        load_pids+=($!)
    done
}
stop_load() {
    [ ${#load_pids[@]} -eq 0 ] || kill "${load_pids[@]}" 2>/dev/null || true
    wait "${load_pids[@]}" 2>/dev/null || true
    load_pids=()
}
