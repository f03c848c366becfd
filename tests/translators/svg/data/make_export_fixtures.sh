#!/bin/sh
# Regenerates the export fixtures: the test writes its scene to export_scene.svg when
# KX_WRITE_FIXTURES is set, then svgelements (python3-svgelements) reads it back and
# Inkscape's --query-all measures it.
set -e
here=$(cd "$(dirname "$0")" && pwd)
KX_WRITE_FIXTURES=1 QT_QPA_PLATFORM=offscreen "${1:-build}/tests/test_translators_svg" --gtest_filter="SvgExport.Independent*" >/dev/null || true
/usr/bin/python3 "$here/svg_reader.py" "$here/export_scene.svg" > "$here/export_scene.svg.txt"
inkscape --query-all "$here/export_scene.svg" > "$here/export_scene.svg.query.txt"
