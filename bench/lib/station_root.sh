# Sourced by the scripts of bench/ that run the whole station: a fresh device root whose first
# boot is done (a settings file and the first-boot mark, so that no language page waits), the
# stand-in bus interface (build/devtools/bus_peer) on /dev/ttyS1 and the home-automation module
# (build/devtools/ha_peer) on /dev/ttyS0, and the station itself, all ended and the root removed
# when the script exits.
#
# The script sets `build` (the build tree with bin/ and devtools/) before sourcing, and may set
# `peer_input` (a file or FIFO the bus peer reads its commands from; default none) and
# `protocol` (0 Vallorn, the default; 1 Keltix).

root="$(mktemp -d)"
protocol="${protocol:-0}"
peer_protocol=()
((protocol == 1)) && peer_protocol=(--keltix)
peer=""
home=""
station=""
stop_station() {
    if [ -n "$station" ]; then kill -TERM "$station" 2>/dev/null || true; wait "$station" 2>/dev/null || true; fi
    station=""
}
stop_peers() {
    for p in $peer $home; do kill -TERM "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    peer=""
    home=""
}
cleanup() {
    stop_station
    exec 3>&- 2>/dev/null || true
    stop_peers
    rm -rf "$root"
}
trap cleanup EXIT

"$(dirname "${BASH_SOURCE[0]}")/../../scripts/mkroot" --bin "$build/bin" "$root" >/dev/null
touch "$root/usr/app/system.cfg" "$root/usr/app/.__firstboot"
# Local ports of its own, away from the stations and tests others run on this host.
export VALLORN_ROOT="$root" VALLORN_GUI=headless VALLORN_PORT_OFFSET="${VALLORN_PORT_OFFSET:-$((20000 + $$ % 40000))}"

# Starts both peers and waits until their devices are linked into the root (the module's link
# serves one run of the station: a station started again needs the peers started again).
start_peers() {
    rm -f "$root/dev/ttyS1"
    if [ -n "${peer_input:-}" ]; then
        "$build/devtools/bus_peer" "${peer_protocol[@]}" <"$peer_input" >"$root/peer.log" 2>&1 &
    else
        "$build/devtools/bus_peer" "${peer_protocol[@]}" </dev/null >/dev/null 2>&1 &
    fi
    peer=$!
    rm -f "$root/dev/ttyS0"
    "$build/devtools/ha_peer" </dev/null >/dev/null 2>&1 &
    home=$!
    while [ ! -L "$root/dev/ttyS1" ] || [ ! -L "$root/dev/ttyS0" ]; do sleep 0.1; done
}

# Starts the station (of `protocol`) in the root, its output in $root/station.log.
start_station() {
    (cd "$root/usr/app" && exec ./DM365_VallornIndoor_debug "$protocol" >"$root/station.log" 2>&1) &
    station=$!
}

# Waits up to 30 s for "station ready"; fails with the station's output when it never comes.
await_ready() {
    for _ in $(seq 300); do grep -q "station ready" "$root/station.log" && return 0; sleep 0.1; done
    echo "the station did not get ready; its output:" >&2
    tail -50 "$root/station.log" >&2
    return 1
}
