#!/usr/bin/env bash
# scripts/run builds the program and what it needs, then starts it with the arguments given:
# run in a copy of the scripts with a stand-in cmake that records what it is asked to do.
set -uo pipefail
run="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tmp/root/scripts" "$tmp/bin" "$tmp/build/app"
cp "$run" "$tmp/root/scripts/run"
printf '#!/usr/bin/env bash\nexit 0\n' >"$tmp/root/scripts/bootstrap"
cat >"$tmp/bin/cmake" <<T
#!/usr/bin/env bash
echo "cmake \$*" >>"$tmp/calls"
T
cat >"$tmp/build/app/KerfXpert" <<T
#!/usr/bin/env bash
echo "KerfXpert \$*" >>"$tmp/calls"
T
chmod +x "$tmp/bin/cmake" "$tmp/build/app/KerfXpert"

PATH="$tmp/bin:$PATH" KX_BUILD_DIR="$tmp/build" bash "$tmp/root/scripts/run" plate.kxpt -d ||
  fail "scripts/run failed"
builds="$(grep -c -- '--build' "$tmp/calls")"
[[ "$builds" -eq 1 ]] || fail "expected one build, got: $(cat "$tmp/calls")"
grep -- '--build' "$tmp/calls" | grep -q -- '--target KerfXpert$' ||
  fail "the build is not limited to the program: $(grep -- '--build' "$tmp/calls")"
[[ "$(tail -n 1 "$tmp/calls")" == "KerfXpert plate.kxpt -d" ]] ||
  fail "the program was not started last with the arguments: $(cat "$tmp/calls")"
echo "ok"
