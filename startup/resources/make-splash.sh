#!/bin/sh
# Regenerates the splash picture shipped beside the program (needs ImageMagick).
set -e
cd "$(dirname "$0")/Splash"
convert -size 450x270 gradient:'#1f4e79-#5b9bd5' \
    -fill '#ffffff22' -draw "polygon 0,270 450,150 450,270" \
    -stroke '#ffffffaa' -strokewidth 2 \
    -draw "line 30,80 160,130" -draw "line 30,105 160,130" -draw "line 30,130 160,130" \
    -draw "line 30,155 160,130" -draw "line 30,180 160,130" \
    -draw "line 160,130 196,130" \
    -stroke none -fill white -draw "circle 202,130 208,130" \
    -font DejaVu-Sans-Bold -pointsize 38 -fill white -annotate +222+143 'Hostrake' \
    -font DejaVu-Sans -pointsize 12 -fill '#e8f1fa' -annotate +225+168 'URLs in, distinct domains out' \
    -depth 8 -strip -define png:exclude-chunks=date,time hostrake.png
