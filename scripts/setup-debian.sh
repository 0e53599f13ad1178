#!/bin/sh
# Installs what building, running and testing Hostrake needs on Debian 12.
# Runs apt-get as root, or through sudo when started as another user.
set -e
exec sh "$(dirname "$0")/install-missing.sh" cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools \
    libgl-dev fonts-liberation xvfb xauth iputils-ping libpsl-dev publicsuffix libidn2-dev \
    libxxhash-dev zlib1g-dev libbz2-dev liblzma-dev libzstd-dev
