#!/usr/bin/env bash
# The Windows lumeno-cli (under Wine) prints the same reports as the Linux one on one sample archive.
# The only differences allowed: line ends (CR LF on Windows would be taken off and are reported),
# the archive folder as each system writes it (\...\ against /.../), which both forms replace
# with <archiwum>, and the time a report was made (its "#  hh:mm:ss" line).
#
#   same_reports_as_linux.sh <lumeno-cli.exe>
#
# PELVARO_LINUX_BUILD_DIR names the Linux build (scripts/windows sets it); without one the test is
# skipped (exit 77). Runs in the Wine environment scripts/windows prepares.
set -euo pipefail
exe=$1
linux=${PELVARO_LINUX_BUILD_DIR:-}
wine=${PELVARO_WINE:-/usr/lib/wine/wine64}
if [ -z "$linux" ] || [ ! -x "$linux/src/reports/cli/lumeno-cli" ] || [ ! -x "$linux/tools/sample-archive/pelvaro-sample-archive" ]; then
    echo "skipped: no Linux build of lumeno-cli and pelvaro-sample-archive to compare with (PELVARO_LINUX_BUILD_DIR)"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/pelvaro-same.XXXXXX")
trap 'rm -rf "$work"' EXIT
key=Pelvaro-Test-Key
"$linux/tools/sample-archive/pelvaro-sample-archive" --printers 2 --days 20 --receipts 4 --frame-key "$key" \
    "$work/archiwum" >/dev/null 2>&1
printf '[Options]\nFrame%%20key=%s\n' "$key" >"$work/settings.conf"
# Both read the same INI file (the Windows program through Wine's Z: drive), never a registry key.
export PELVARO_SETTINGS=$work/settings.conf
cd "$work"
unix_root="$work/archiwum/"
# Windows shows the folder as Qt resolves it there: with or without Wine's drive letter.
win_root="${unix_root//\//\\}"

# The folder in either form becomes <archiwum>/ and the separators of the path after it '/'.
normalise() {
    python3 -c '
import re, sys
unix_root, win_root = sys.argv[1], sys.argv[2]
lines = sys.stdin.buffer.read().decode("utf-8", "replace").split("\n")
for n, line in enumerate(lines):
    for root in ("Z:" + win_root, win_root, unix_root):
        while root in line:
            at = line.index(root)
            rest = line[at + len(root):]
            i = 0
            while i < len(rest) and (rest[i].isalnum() or rest[i] in "\\/._-"):
                i += 1
            line = line[:at] + "<archiwum>/" + rest[:i].replace("\\", "/") + rest[i:]
    lines[n] = re.sub(r"^(#\s+)\d\d:\d\d:\d\d$", r"\1hh:mm:ss", line)
sys.stdout.write("\n".join(lines))
' "$unix_root" "$win_root"
}

# One command a line, its arguments separated by '|'.
commands=(
    "media"
    "info|--printer|ODO 14054281|--medium|1"
    "periodic|--month|2024-01"
    "periodic|--printer|ODO 14054281|--medium|1|--from|05-01-2024|--to|20-01-2024|--short"
    "periodic|--printer|HEC 95691510|--reports|38-45|--all-media"
    "total|--printer|HEC 95691510"
    "browse|--printer|HEC 95691510|--medium|1|--reports|3-4"
    "search|--printer|ODO 14054281|--medium|2|--name|a"
    "search|--printer|HEC 95691510|--medium|1|--symbol|A|--receipts"
    "verify|--printer|HEC 95691510|--medium|1"
    "verify|--printer|ODO 14054281|--medium|2"
    "summary|--month|2024-02"
    "summary|--month|2024-01|--format|json"
    "export|--all-printers|--month|2024-01"
    "export|--printer|HEC 95691510|--month|2024-02|--all-media|--format|json"
    "periodic|--printer|HEC 95691510|--medium|9"
)
failed=0
crlf=0
for command in "${commands[@]}"; do
    IFS='|' read -r -a args <<<"$command"
    shown=${command//|/ }
    set +e
    "$linux/src/reports/cli/lumeno-cli" "${args[@]}" --reports-dir "$work/archiwum" >"$work/linux.out" 2>"$work/linux.err"
    linux_status=$?
    "$wine" "$exe" "${args[@]}" --reports-dir "$work/archiwum" >"$work/windows.out" 2>"$work/windows.err"
    windows_status=$?
    set -e
    if grep -q $'\r' "$work/windows.out" && ! grep -q $'\r' "$work/linux.out"; then
        crlf=1
    fi
    for f in linux windows; do
        tr -d '\r' <"$work/$f.out" | normalise >"$work/$f.norm"
        tr -d '\r' <"$work/$f.err" | normalise >"$work/$f.errnorm"
    done
    if [ "$linux_status" -ne "$windows_status" ] || ! cmp -s "$work/linux.norm" "$work/windows.norm" ||
       ! cmp -s "$work/linux.errnorm" "$work/windows.errnorm"; then
        echo "DIFFERENT: lumeno-cli $shown (exit $linux_status on Linux, $windows_status on Windows)"
        diff -u "$work/linux.norm" "$work/windows.norm" | head -40 || true
        diff -u "$work/linux.errnorm" "$work/windows.errnorm" | head -10 || true
        failed=1
    else
        echo "same: lumeno-cli $shown ($(wc -l <"$work/linux.norm") lines, exit $linux_status)"
    fi
done
[ "$crlf" -eq 1 ] && echo "note: the Windows program ends its lines with CR LF where the Linux one writes LF"
exit $failed
