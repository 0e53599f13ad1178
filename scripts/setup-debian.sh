#!/bin/sh
# Installs what building, running and testing Hostrake needs on Debian 12.
# Runs apt-get as root, or through sudo when started as another user.
set -e
packages="cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev \
fonts-liberation xvfb xauth iputils-ping libpsl-dev publicsuffix \
libidn2-dev libxxhash-dev zlib1g-dev libbz2-dev liblzma-dev libzstd-dev"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
