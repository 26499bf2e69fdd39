#!/usr/bin/env bash
# The application icon: the badge at the right of the editor's header (the disc with the width
# control's bow-tie), cut out of the committed background picture at its own resolution, with
# the panel around the disc made transparent (a mask drawn at four times the size, for a smooth
# edge).
# usage: packaging/make-icon.sh BACKGROUND.png ICON.png      (the build runs it; needs ImageMagick)
set -euo pipefail

background="${1:?usage: make-icon.sh BACKGROUND.png ICON.png}"
icon="${2:?usage: make-icon.sh BACKGROUND.png ICON.png}"

# The picture is drawn at twice the window's size; the badge's centre is at (608, 47.5) in the
# window, its ring 15 pixels wide in radius (tools/artwork/ArtworkPainter.cpp, paintEmblem).
size=64 left=1184 top=63

# Written under a temporary name and renamed, so an interrupted build leaves no half icon; no
# time stamps in the file, so the same picture always gives the same bytes.
convert "$background" -crop "${size}x${size}+${left}+${top}" +repage \
  \( -size 256x256 xc:black -fill white -draw "circle 127.5,127.5 127.5,2" -resize "${size}x${size}" \) \
  -alpha off -compose CopyOpacity -composite \
  -strip -define png:exclude-chunks=date,time "PNG32:$icon.part"
mv "$icon.part" "$icon"
