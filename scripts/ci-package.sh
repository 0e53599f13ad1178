#!/bin/bash
# Builds the .deb in a folder of its own, checks it with lintian,
# desktop-file-validate and appstreamcli, installs it, checks the installed
# programs and purges the package again, also when a step fails. Needs root,
# lintian, desktop-file-utils, appstream and man-db.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-package}"

./scripts/build.sh "$dir" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$dir" && rm -f hostrake_*.deb && cpack -G DEB)
deb=$(ls "$dir"/hostrake_*_amd64.deb)
echo "== $deb"
dpkg-deb --info "$deb"

echo "== lintian"
# Errors fail the run; warnings are printed for the record.
lintian --fail-on error --info "$deb"
desktop-file-validate data/io.github.hostrake.Hostrake.desktop
appstreamcli validate --no-net data/io.github.hostrake.Hostrake.metainfo.xml

echo "== install"
trap 'apt-get purge -y hostrake >/dev/null 2>&1 || true' EXIT
apt-get install -y "./$deb"
hostrake-batch --version
man -w hostrake-batch
man -w hostrake
test -f /usr/share/bash-completion/completions/hostrake-batch
printf 'http://www.example.com/a\n' | hostrake-batch | grep -qx 'example.com'
folder=$(HOSTRAKE_PRINT_PROGRAM_FOLDER=1 QT_QPA_PLATFORM=offscreen timeout 30 hostrake)
echo "installed hostrake takes its optional files from: $folder"
test "$folder" = /usr/lib/hostrake
test -f "$folder/Splash/hostrake.png"

echo "== purge"
apt-get purge -y hostrake
trap - EXIT
! dpkg -s hostrake >/dev/null 2>&1
test ! -e /usr/lib/hostrake
