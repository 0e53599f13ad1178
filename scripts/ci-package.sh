#!/bin/bash
# The Debian package, checked as a maintainer checks it: the source package
# built with dpkg-buildpackage in a copy of the tree, lintian on the source
# package and the .debs, hardening-check on both programs, a second build in
# another folder that must give byte-identical .debs, autopkgtest on the built
# .debs, then installed, checked (also that it does not take over text files)
# and purged, also when a step fails. Needs root; installs the build
# dependencies and checking tools it lacks (.ci/run purges them at its end).
# Nothing is written into the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
start=$SECONDS
export DEBIAN_FRONTEND=noninteractive

work=$(mktemp -d /tmp/hostrake-package.XXXXXX)
cleanup() {
    local rc=$?
    if dpkg-query -W -f='${Status}' hostrake 2>/dev/null | grep -q installed; then
        apt-get purge -y hostrake > /dev/null || rc=1
    fi
    rm -rf "$work"
    exit $rc
}
trap cleanup EXIT

echo "== build dependencies and tools"
sh scripts/install-missing.sh debhelper devscripts autopkgtest lintian desktop-file-utils \
    appstream man-db xdg-utils libglib2.0-bin binutils
if ! dpkg-checkbuilddeps; then
    apt-get update -q
    apt-get build-dep -y --no-install-recommends ./
fi

# What git tracks (or would track) of the tree, into a folder of its own.
copy_tree() {
    mkdir -p "$1"
    git -C "$src" ls-files -z --cached --others --exclude-standard |
        (cd "$src" && tar --null -T - --ignore-failed-read -cf -) | tar -xf - -C "$1"
}

echo "== first build: source package and .debs ($work/a)"
copy_tree "$work/a/hostrake"
(cd "$work/a/hostrake" && dpkg-buildpackage -us -uc -Jauto)
ls -l "$work/a"

echo "== lintian"
lintian --info --pedantic -E --show-overrides --fail-on error,warning "$work"/a/hostrake_*.changes

echo "== hardening-check"
mkdir "$work/root" "$work/dbg"
dpkg-deb -x "$work"/a/hostrake_*.deb "$work/root"
dpkg-deb -x "$work"/a/hostrake-dbgsym_*.deb "$work/dbg"
hardening-check "$work/root/usr/lib/hostrake/hostrake" "$work/root/usr/lib/hostrake/hostrake-batch"
# hardening-check only sees stack-clash probes in functions with frames of a
# page or more and says "unknown" without one; the compiler's record of its
# options in the debug symbols (the producer strings, which dwz gathers into
# shared string tables) shows every compiled unit had the flag.
producers=$(find "$work/dbg" -name '*.debug' -exec readelf -z -p .debug_str {} + 2> /dev/null |
    grep -o 'GNU C.*' | sort -u || true)
echo "compiler options recorded: $producers"
test -n "$producers"
if echo "$producers" | grep -v -e '-fstack-clash-protection' | grep -q .; then
    echo "units built without -fstack-clash-protection"
    exit 1
fi

echo "== second build in another folder, later: the same .debs"
copy_tree "$work/b/second-copy/hostrake-1.0.0"
(cd "$work/b/second-copy/hostrake-1.0.0" && dpkg-buildpackage -us -uc -b -Jauto)
for deb in "$work"/a/*.deb; do
    name=$(basename "$deb")
    sha256sum "$deb" "$work/b/second-copy/$name"
    cmp "$deb" "$work/b/second-copy/$name"
done

# Which program opens text files, for a user with no choices of their own.
mime_defaults() {
    local home="$work/home-$1"
    mkdir -p "$home"
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_DATA_DIRS=/usr/local/share:/usr/share \
        XDG_CONFIG_DIRS=/etc/xdg sh -c '
            echo "xdg-mime text/plain: $(xdg-mime query default text/plain)"
            gio mime text/plain | sed "s/^/gio text\/plain: /"
            gio mime text/uri-list | sed "s/^/gio text\/uri-list: /"'
}

echo "== text files before installing"
mime_defaults before | tee "$work/mime-before"

echo "== autopkgtest on the built .debs"
autopkgtest -B --output-dir "$work/autopkgtest" "$work"/a/hostrake_*.deb "$work/a/hostrake" -- null

echo "== install"
apt-get install -y "$work"/a/hostrake_*.deb
dpkg -L hostrake > /dev/null
hostrake-batch --version
printf 'http://www.example.com/a\n' | hostrake-batch | grep -qx 'example.com'
folder=$(HOSTRAKE_PRINT_PROGRAM_FOLDER=1 QT_QPA_PLATFORM=offscreen timeout 30 hostrake)
echo "installed hostrake takes its optional files from: $folder"
test "$folder" = /usr/lib/hostrake
test -f "$folder/Splash/hostrake.png"
test -f /usr/share/bash-completion/completions/hostrake-batch
desktop-file-validate /usr/share/applications/io.github.hostrake.Hostrake.desktop
appstreamcli validate --no-net /usr/share/metainfo/io.github.hostrake.Hostrake.metainfo.xml

echo "== text files after installing"
mime_defaults after | tee "$work/mime-after"
# The text/plain lines must not change; Hostrake is offered for URL lists.
diff <(grep 'text/plain' "$work/mime-before") <(grep 'text/plain' "$work/mime-after")
grep -q 'gio text/uri-list: .*io.github.hostrake.Hostrake.desktop' "$work/mime-after"

echo "== purge"
apt-get purge -y hostrake
! dpkg -s hostrake > /dev/null 2>&1
test ! -e /usr/lib/hostrake
test ! -e /usr/bin/hostrake
mime_defaults purged > "$work/mime-purged"
diff <(grep 'text/plain' "$work/mime-before") <(grep 'text/plain' "$work/mime-purged")
echo "== package checks took $((SECONDS - start)) s"
