#!/usr/bin/env bash
# Builds the Debian package from a configured build folder (default: build), shows its
# control data and contents, installs it on this machine with apt-get, checks the desktop
# entry, starts the installed `quillmere` on the offscreen platform until its first start
# has recorded the sample files, and removes the package again.
# Changes the system's installed packages: run it as root on a test machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

[ "$(id -u)" -eq 0 ] || { echo "check-deb.sh installs a package: run it as root" >&2; exit 1; }

cmake --build "$build"
(cd "$build" && cpack -G DEB)
deb=$(ls -t "$build"/quillmere_*.deb | head -n 1)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

home=$(mktemp -d)
pid=""
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$home"
    DEBIAN_FRONTEND=noninteractive apt-get remove -y quillmere
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"

desktop-file-validate /usr/share/applications/quillmere.desktop
echo "quillmere is $(command -v quillmere) -> $(readlink -f "$(command -v quillmere)")"

mkdir -p "$home/temp"
(cd "$home" && exec env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$home/config" \
    TEMP="$home/temp" quillmere) &
pid=$!
for _ in $(seq 1 100); do
    grep -q '^Snapshot=.' "$home/config/Halvenor.ini" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { echo "quillmere ended early" >&2; exit 1; }
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null || { echo "quillmere ended early" >&2; exit 1; }
grep '^Snapshot=.' "$home/config/Halvenor.ini" >/dev/null ||
    { echo "quillmere did not record its sample files" >&2; exit 1; }
echo "The installed quillmere started and found its program folder."
