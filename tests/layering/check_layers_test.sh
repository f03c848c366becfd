#!/usr/bin/env bash
# The include check on small trees: a sound one passes, each wrong include is named.
set -uo pipefail
check="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tmp/scripts" "$tmp/core/geometry" "$tmp/core/shapes" "$tmp/geometry/raster" "$tmp/ui/canvas"
cat >"$tmp/scripts/layers.txt" <<'T'
core/geometry:
core/shapes: core/geometry
geometry: core
ui: core geometry
widgets: ui
T
printf '#pragma once\n#include <QVector>\n' >"$tmp/core/geometry/Point2.h"
printf '#include "core/geometry/Point2.h"\n#include "core/shapes/Other.h"\n' >"$tmp/core/shapes/Shape.cpp"
printf '#include "core/shapes/Shape.h"\n#include "ui_Form.h"\n' >"$tmp/geometry/raster/Mode.cpp"
printf '#include "geometry/raster/Mode.h"\n#include <QWidget>\n' >"$tmp/ui/canvas/Canvas.cpp"
out="$("$check" "$tmp" 2>&1)" || fail "a sound tree was refused: $out"

# One include against the table in each of three folders, and a widget below ui.
printf '#include "core/shapes/Shape.h"\n' >>"$tmp/core/geometry/Point2.h"
printf '\n#include "geometry/raster/Mode.h"\n' >>"$tmp/core/shapes/Shape.cpp"
printf '#include "ui/canvas/Canvas.h"\n#include <QtWidgets/QDialog>\n' >>"$tmp/geometry/raster/Mode.cpp"
out="$("$check" "$tmp" 2>&1)"
rc=$?
[[ $rc -eq 1 ]] || fail "exit code $rc for a wrong tree: $out"
for want in \
  'core/geometry/Point2.h:3: includes "core/shapes/Shape.h", but core/geometry may include only nothing of ours' \
  'core/shapes/Shape.cpp:4: includes "geometry/raster/Mode.h", but core/shapes may include only core/geometry' \
  'geometry/raster/Mode.cpp:3: includes "ui/canvas/Canvas.h", but geometry may include only core' \
  'geometry/raster/Mode.cpp:4: includes the widget header <QtWidgets/QDialog>' \
  'check-layers: 4 include(s) against'; do
  grep -qF "$want" <<<"$out" || fail "missing: $want
got:
$out"
done
exit 0
