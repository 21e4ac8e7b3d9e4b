#!/usr/bin/env bash
# Builds the Debian package from a configured build folder (default: build), shows its
# control data and contents, runs lintian on it, installs it on this machine with apt-get,
# checks the desktop entry, the AppStream file and the manual page, starts the installed
# `quillmere` on the offscreen platform until its first start has recorded the sample
# files, starts it with a file and sees that file become a row, and removes the package
# again. Changes the system's installed packages: run it as root on a test machine.
# Needs lintian, desktop-file-utils, appstream and man-db, and the build's tests (the row
# probe that reads the rows of the running program).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

[ "$(id -u)" -eq 0 ] || { echo "check-deb.sh installs a package: run it as root" >&2; exit 1; }

cmake --build "$build"
probe="$build/tests/libquillmere_row_probe.so"
[ -f "$probe" ] || { echo "no row probe in $build/tests: configure with tests" >&2; exit 1; }
(cd "$build" && cpack -G DEB)
deb=$(ls -t "$build"/quillmere_*.deb | head -n 1)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

# No errors; the warnings left are listed in the README (Installing).
lintian --fail-on error --info "$deb"

home=$(mktemp -d)
pid=""
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$home"
    DEBIAN_FRONTEND=noninteractive apt-get remove -y quillmere
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"

desktop-file-validate /usr/share/applications/org.quillmere.Quillmere.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.quillmere.Quillmere.metainfo.xml
man --warnings -l /usr/share/man/man1/quillmere.1.gz >/dev/null
[ -f /usr/share/doc/quillmere/copyright ] && [ -f /usr/share/doc/quillmere/changelog.Debian.gz ]
echo "quillmere is $(command -v quillmere) -> $(readlink -f "$(command -v quillmere)")"
quillmere --version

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
kill "$pid"
pid=""
echo "The installed quillmere started and found its program folder."

# "Open With": a file named on the command line becomes a row. The probe writes the rows
# once the window waits for the user, then ends the program.
mkdir -p "$home/Videos"
ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i sine=duration=1 -c:a libmp3lame \
    -f flv "$home/Videos/clip.flv"
(cd "$home/Videos" && env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$home/config" \
    TEMP="$home/temp" LD_PRELOAD="$probe" QUILLMERE_PROBE_ROWS="$home/rows.json" \
    timeout 60 quillmere clip.flv)
expected="[
    \"$home/Videos/clip.flv\"
]"
[ "$(cat "$home/rows.json")" = "$expected" ] ||
    { echo "quillmere clip.flv showed the rows $(cat "$home/rows.json")" >&2; exit 1; }
echo "The installed quillmere added the file named on its command line."
