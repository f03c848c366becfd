#!/bin/sh
# Makes the TIFF import fixtures with libtiff's tools (Debian's libtiff-tools) from raw
# samples: 40 by 20 pixels at 100 dpi, 8-bit grey, 8-bit RGB, 16-bit grey, and two pages
# (the RGB picture first, an 8 by 8 blue one second). Run it in this folder.
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$dir" <<'PY'
import struct, sys
d = sys.argv[1]
w, h = 40, 20
open(d + "/grey8.raw", "wb").write(bytes((x * 6) % 256 for y in range(h) for x in range(w)))
open(d + "/rgb.raw", "wb").write(bytes(v for y in range(h) for x in range(w) for v in (200, 120, 40)))
open(d + "/grey16.raw", "wb").write(b"".join(struct.pack("<H", x * 1600) for y in range(h) for x in range(w)))
open(d + "/page2.raw", "wb").write(bytes(v for y in range(8) for x in range(8) for v in (0, 0, 255)))
PY
raw2tiff -w 40 -l 20 -d byte -b 1 -p minisblack -c none "$dir/grey8.raw" "$dir/grey8.tif"
raw2tiff -w 40 -l 20 -d byte -b 3 -p rgb -c none "$dir/rgb.raw" "$dir/rgb.tif"
raw2tiff -w 40 -l 20 -d short -L -b 1 -p minisblack -c none "$dir/grey16.raw" "$dir/grey16.tif"
raw2tiff -w 8 -l 8 -d byte -b 3 -p rgb -c none "$dir/page2.raw" "$dir/page2.tif"
for f in grey8 rgb grey16 page2; do
  tiffset -s 296 2 "$dir/$f.tif"   # resolution unit: inch
  tiffset -s 282 100 "$dir/$f.tif"
  tiffset -s 283 100 "$dir/$f.tif"
done
cp "$dir/grey8.tif" picture_grey8.tif
cp "$dir/rgb.tif" picture_rgb.tif
cp "$dir/grey16.tif" picture_grey16.tif
rm -f picture_pages.tif
tiffcp "$dir/rgb.tif" "$dir/page2.tif" picture_pages.tif
