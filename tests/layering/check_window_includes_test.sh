#!/usr/bin/env bash
# The window include check on a small tree: a sound one passes, each wrong include is named.
set -uo pipefail
check="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tmp/ui/mainwindow/context" "$tmp/ui/design" "$tmp/app" "$tmp/core/document"
printf '#include "ui/mainwindow/WindowController.h"\n#include "ui/mainwindow/context/WindowFiles.h"\n' >"$tmp/ui/mainwindow/FileController.h"
printf '#include "ui/mainwindow/context/WindowFrame.h"\n#include <QString>\n' >"$tmp/ui/mainwindow/context/WindowFiles.h"
printf '#include "ui/mainwindow/FileController.h"\n#include "ui/design/Dialog.h"\n' >"$tmp/ui/mainwindow/FileController.cpp"
printf '#include "ui/mainwindow/MainWindow.h"\n#include "ui/mainwindow/FileController.h"\n' >"$tmp/ui/mainwindow/MainWindow.cpp"
printf '#include "ui/mainwindow/MainWindowHost.h"\n#include "ui/mainwindow/FileController.h"\n' >"$tmp/ui/mainwindow/MainWindowHost.cpp"
printf '#include "ui/mainwindow/MainWindowHost.h"\n' >"$tmp/ui/mainwindow/MainWindowHost_Events.cpp"
printf '#include "ui/mainwindow/MainWindow.h"\n#include "ui/mainwindow/MainWindowHost.h"\n' >"$tmp/app/main.cpp"
printf '#include "ui/widgets/Field.h"\n' >"$tmp/ui/design/Dialog.cpp"
out="$("$check" "$tmp" 2>&1)" || fail "a sound tree was refused: $out"

printf '#include "ui/mainwindow/MainWindow.h"\n' >>"$tmp/ui/mainwindow/FileController.cpp"
printf '#include "ui/mainwindow/JobController.h"\n' >>"$tmp/ui/mainwindow/FileController.h"
printf '#include "ui/mainwindow/MainForm.h"\n' >>"$tmp/ui/design/Dialog.cpp"
printf '#include "ui/mainwindow/MainWindow.h"\n' >"$tmp/core/document/Doc.cpp"
printf '#include "ui/mainwindow/MainWindowHost.h"\n' >"$tmp/ui/mainwindow/LaserStatus.cpp"
printf '#include "ui/mainwindow/MainWindowHost.h"\n' >>"$tmp/ui/mainwindow/FileController.cpp"
printf '#include "ui/mainwindow/MainWindowHost.h"\n' >"$tmp/ui/design/Panel.cpp"
printf '#include "ui/mainwindow/MainForm.h"\n' >>"$tmp/ui/mainwindow/context/WindowFiles.h"
printf '#include "ui/mainwindow/JobController.h"\n' >"$tmp/ui/mainwindow/context/WindowJobs.h"
out="$("$check" "$tmp" 2>&1)"
rc=$?
[[ $rc -eq 1 ]] || fail "exit code $rc for a wrong tree: $out"
for want in \
  'ui/mainwindow/FileController.cpp includes ui/mainwindow/MainWindow.h: a controller reaches the window through its context' \
  'ui/mainwindow/FileController.h includes ui/mainwindow/JobController.h: controllers do not include one another' \
  'ui/design/Dialog.cpp includes ui/mainwindow/MainForm.h: panels and dialogs do not reach up into the window' \
  'core/document/Doc.cpp includes ui/mainwindow/MainWindow.h' \
  "ui/mainwindow/LaserStatus.cpp includes ui/mainwindow/MainWindowHost.h: the window's host is the window's own" \
  'ui/mainwindow/FileController.cpp includes ui/mainwindow/MainWindowHost.h: a controller reaches the window through its context' \
  "ui/design/Panel.cpp includes ui/mainwindow/MainWindowHost.h: the window's host is the window's own" \
  "ui/mainwindow/context/WindowFiles.h includes ui/mainwindow/MainForm.h: the window's parts are interfaces and include nothing of the window" \
  "ui/mainwindow/context/WindowJobs.h includes ui/mainwindow/JobController.h: the window's parts are interfaces and include nothing of the window"; do
  grep -qF "$want" <<<"$out" || fail "missing: $want
got:
$out"
done
exit 0
