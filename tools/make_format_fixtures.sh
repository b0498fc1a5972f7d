#!/usr/bin/env bash
# Writes the small PNG, GIF and JPEG variants of tests/fixtures/formats with ImageMagick: depths,
# colour types, interlacing, partial transparency and frames smaller than the screen.
set -euo pipefail
out=${1:-tests/fixtures/formats}
mkdir -p "$out"
src=$(mktemp --suffix=.png)
trap 'rm -f "$src"' EXIT
# A 23 × 11 colour picture with a soft alpha ramp from left to right.
convert -size 23x11 gradient:red-blue \( -size 23x11 gradient:yellow-black -rotate 90 -resize 23x11! \) \
  -compose blend -define compose:args=50 -composite "$src"

convert "$src" -define png:color-type=2 -depth 16 "$out/rgb-16bit.png"
convert "$src" -colorspace gray -define png:color-type=0 -depth 8 "$out/grey-8bit.png"
convert "$src" -colorspace gray -define png:color-type=0 -depth 2 "$out/grey-2bit.png"
convert "$src" -colors 12 -define png:color-type=3 "$out/palette.png"
convert "$src" -interlace PNG -define png:color-type=2 "$out/interlaced.png"
convert "$src" \( -size 23x11 gradient:white-black -rotate 90 -resize 23x11! \) -alpha off \
  -compose copy-opacity -composite -define png:color-type=6 "$out/partial-alpha.png"
convert "$src" \( -size 23x11 gradient:white-black -rotate 90 -resize 23x11! \) -alpha off \
  -compose copy-opacity -composite -colorspace gray -define png:color-type=4 -depth 16 \
  "$out/grey-alpha-16bit.png"
convert "$src" -colors 40 -interlace GIF "$out/interlaced.gif"
# One frame of 10 × 5 at (6, 3) on a 23 × 11 screen, then a second frame.
convert -size 10x5 xc:orange -repage 23x11+6+3 \( -size 4x4 xc:navy -repage 23x11+1+1 \) "$out/small-frame.gif"
convert "$src" -colorspace gray -quality 85 "$out/grey.jpg"
convert "$src" -quality 90 -sampling-factor 2x2 "$out/colour-420.jpg"
convert "$src" -quality 90 -interlace JPEG "$out/progressive.jpg"
convert "$src" -colorspace cmyk -quality 90 "$out/cmyk.jpg"
