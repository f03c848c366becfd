#!/bin/sh
# Regenerates the export fixture: the test writes its scene to export_scene.dxf when
# KX_WRITE_FIXTURES is set, then ezdxf (python3-ezdxf) reads and audits it.
set -e
here=$(cd "$(dirname "$0")" && pwd)
KX_WRITE_FIXTURES=1 QT_QPA_PLATFORM=offscreen "${1:-build}/tests/test_translators_dxf" --gtest_filter="DxfExport.Independent*" >/dev/null || true
/usr/bin/python3 "$here/dxf_reader.py" "$here/export_scene.dxf" > "$here/export_scene.dxf.txt"
