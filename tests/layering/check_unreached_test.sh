#!/usr/bin/env bash
# The unreached-code check on a small tree: what only tests reach is named, the allow-list
# explains it, and an allow-list line without a reason or for code now reached fails.
set -uo pipefail
check="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tmp/core/base" "$tmp/ui/panel" "$tmp/tests/core" "$tmp/scripts"
cat >"$tmp/core/base/Sink.h" <<'EOF'
#pragma once
// A hook whose default only a test replaces, one the program replaces, and helpers.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual bool Report(int code) { return false; }
    virtual void Flush() {}
};
int Wired(int v);
int OnlyTested(int v);
EOF
cat >"$tmp/core/base/Sink.cpp" <<'EOF'
#include "core/base/Sink.h"

int Wired(int v)
{
    return v + 1;
}

int OnlyTested(int v)
{
    return v * 2;
}
EOF
cat >"$tmp/ui/panel/Panel.h" <<'EOF'
#pragma once
#include "core/base/Sink.h"
class PanelSink : public Sink
{
public:
    void Flush() override;
};
EOF
cat >"$tmp/ui/panel/Panel.cpp" <<'EOF'
#include "ui/panel/Panel.h"
void PanelSink::Flush() { Wired(2); }
EOF
cat >"$tmp/ui/panel/Lonely.h" <<'EOF'
#pragma once
class LonelyDialog
{
public:
    int shown = 1;
};
EOF
mkdir -p "$tmp/app"
cat >"$tmp/app/main.cpp" <<'EOF'
#include "ui/panel/Panel.h"
int main() { PanelSink sink; sink.Flush(); return 0; }
EOF
cat >"$tmp/tests/core/SinkTest.cpp" <<'EOF'
#include "core/base/Sink.h"
#include "ui/panel/Lonely.h"
struct TestSink : Sink
{
    bool Report(int) override { return true; }
};
int main() { LonelyDialog d; return OnlyTested(d.shown) + Wired(0); }
EOF

out="$(python3 "$check" "$tmp" 2>&1)"
rc=$?
[[ $rc -eq 1 ]] || fail "exit code $rc with nothing explained: $out"
for want in \
  'core/base/Sink.h:7: hook Report: tests override it' \
  'ui/panel/Lonely.h:2: class LonelyDialog: only its own files and tests use it' \
  'core/base/Sink.cpp:8: function OnlyTested: only tests call it'; do
  grep -qF "$want" <<<"$out" || fail "missing: $want
got:
$out"
done
for wired in 'hook Flush' 'function Wired' 'class PanelSink' 'function main'; do
  grep -qF "$wired" <<<"$out" && fail "reached code named: $wired
got:
$out"
done

cat >"$tmp/scripts/unreached-allow.txt" <<'EOF'
# known entries
hook Report core/base/Sink.h -- a test seam: tests answer for the device
class LonelyDialog ui/panel/Lonely.h -- no caller by design
# being wired
function OnlyTested core/base/Sink.cpp -- wired by other work
# end of being wired
EOF
out="$(python3 "$check" "$tmp" 2>&1)" || fail "an explained tree was refused: $out"

# Wired meanwhile: a note for the section being wired, a failure for a stale reason.
printf '#include "ui/panel/Panel.h"\nvoid PanelSink::Flush() { Wired(OnlyTested(2)); }\n' >"$tmp/ui/panel/Panel.cpp"
printf 'hook Flush core/base/Sink.h -- a default\n' >>"$tmp/scripts/unreached-allow.txt"
printf 'class Gone ui/panel/Gone.h\n' >>"$tmp/scripts/unreached-allow.txt"
out="$(python3 "$check" "$tmp" 2>&1)"
rc=$?
[[ $rc -eq 1 ]] || fail "exit code $rc for stale and reasonless lines: $out"
for want in \
  'note: '"$tmp"'/scripts/unreached-allow.txt:5: function OnlyTested core/base/Sink.cpp is wired now' \
  'unreached-allow.txt:7: hook Flush core/base/Sink.h is reached now (or gone): drop the line' \
  'unreached-allow.txt:8: wants "KIND NAME PATH -- reason": class Gone ui/panel/Gone.h'; do
  grep -qF "$want" <<<"$out" || fail "missing: $want
got:
$out"
done
exit 0
