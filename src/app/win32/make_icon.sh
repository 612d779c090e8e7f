#!/usr/bin/env bash
# Draws lumar.ico (the program's icon: parts nested on a sheet, in the preview's colours) with
# ImageMagick, at the sizes Explorer and the taskbar ask for. Run it again after a change here.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none \
  -fill '#172436' -draw 'roundrectangle 8,8 247,247 36,36' \
  -fill '#f4f7f8' -draw 'rectangle 44,36 211,219' \
  -fill '#00a896' -stroke '#134d62' -strokewidth 5 \
  -draw 'polygon 58,50 130,50 130,122 58,122' \
  -draw 'polygon 142,50 197,50 197,150 142,150 142,112 170,112 170,88 142,88' \
  -draw 'circle 94,168 94,208' \
  -draw 'polygon 142,162 197,162 197,205 142,205' \
  -fill '#f4f7f8' -draw 'circle 94,168 94,184' \
  -define icon:auto-resize=64,48,32,24,16 lumar.ico
