#!/bin/sh
# Renders the application icon's PNG sizes from its SVG (needs rsvg-convert
# from librsvg2-bin). Run after changing the SVG and commit the results.
set -e
dir="$(dirname "$0")/../data/icons"
id=io.github.hostrake.Hostrake
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$dir/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$dir/$id.svg" -o "$dir/${size}x${size}/$id.png"
done
