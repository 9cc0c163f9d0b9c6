#!/usr/bin/env bash
# Renders the hicolor PNG sizes of the program's icon from its SVG sources into packaging/icons/.
# The PNGs are committed; run this again only after changing an SVG (needs rsvg-convert).
set -euo pipefail
cd "$(dirname "$0")/.."
for n in 16 24 32 48 64 128 256; do
  # The full drawing turns to mush below 32 pixels; the small one has fewer, thicker strokes.
  src=packaging/velmora.svg
  [ "$n" -lt 32 ] && src=packaging/velmora-small.svg
  mkdir -p "packaging/icons/${n}x${n}"
  rsvg-convert -w "$n" -h "$n" "$src" -o "packaging/icons/${n}x${n}/velmora.png"
done
ls -l packaging/icons/*/velmora.png
