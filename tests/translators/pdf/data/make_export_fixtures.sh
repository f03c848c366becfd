#!/bin/sh
# Regenerates the export fixture: the test writes its scene to export_scene.ai when
# KX_WRITE_FIXTURES is set, then Ghostscript renders it.
set -e
here=$(cd "$(dirname "$0")" && pwd)
KX_WRITE_FIXTURES=1 QT_QPA_PLATFORM=offscreen "${1:-build}/tests/test_translators_pdf" --gtest_filter="AIExport.Ghostscript*" >/dev/null || true
sh "$here/render_ai.sh" "$here/export_scene.ai" "$here/export_scene.ai.png"
