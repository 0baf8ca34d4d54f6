#!/usr/bin/env bash
# Tests the Windows installer under Wine, in a fresh prefix:
#   - a wrong frame key, and an archive folder that cannot be created, stop the silent install
#     with exit code != 0 and write nothing;
#   - a silent install with /KEY= and /ARCHIVE= writes both values to HKLM\SOFTWARE\Maltorvia\Pelvaro,
#     the folder in the form the programs use (backslashes, trailing "\"), and the autostart;
#   - lumeno-cli.exe from the installed folder finds a sample archive through those settings and
#     verifies its medium with the installed frame key, on PDF pages written by its installed module;
#   - the uninstaller removes the programs and leaves the archive and the settings.
#
#   tests/windows/installer_test.sh <pelvaro-setup-...exe> [windows build folder]
# The sample archive comes from the Linux pelvaro-sample-archive ($PELVARO_LINUX_BUILD_DIR, build/)
# or else from the Windows build's pelvaro-sample-archive.exe.
set -euo pipefail
setup=$(readlink -f "$1")
winbuild=${2:-build-windows}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
key='Ab3$ x-7;k=Q~@1#'    # 16 printable characters, a space and shell-unfriendly ones included

tmp=$(mktemp -d "${TMPDIR:-/tmp}/pelvaro-installer.XXXXXX")
export WINEPREFIX=$tmp/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$tmp"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# Value of HKLM\SOFTWARE\Maltorvia\Pelvaro\<subkey> <name>, or nothing.
reg_value() {
    "$wine" reg query "HKLM\\SOFTWARE\\Maltorvia\\Pelvaro\\$1" /v "$2" 2>/dev/null |
        tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"
}
install_dir=$WINEPREFIX/drive_c/Pelvaro

"$wine" wineboot -i >/dev/null 2>&1

# Wrong input stops the installer before anything is written.
mkdir -p "$tmp/blocker"
: >"$tmp/blocker/file"
cases=(
    "short key|/KEY=short|/ARCHIVE=$(winpath "$tmp/arch-bad")"
    "17-character key|/KEY=12345678901234567|/ARCHIVE=$(winpath "$tmp/arch-bad")"
    "non-ASCII key|/KEY=zażółćgęśląjaźń1|/ARCHIVE=$(winpath "$tmp/arch-bad")"
    "folder under a file|/KEY=0123456789abcdef|/ARCHIVE=$(winpath "$tmp/blocker/file/arch")"
    "relative folder|/KEY=0123456789abcdef|/ARCHIVE=arch"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name keyopt archopt <<<"$c"
    rc=0
    "$wine" "$setup" /S "$keyopt" "$archopt" "/D=$(winpath "$install_dir")" >/dev/null 2>&1 || rc=$?
    [ "$rc" -ne 0 ] || fail "$name: silent install exited 0"
    [ ! -e "$install_dir" ] || fail "$name: files were installed"
    [ ! -e "$tmp/arch-bad" ] || fail "$name: the archive folder was created"
    [ -z "$(reg_value Options 'Frame key')" ] || fail "$name: the frame key was written"
done
log=$(find "$WINEPREFIX/drive_c" -name pelvaro-setup.log | head -n 1)
if [ -z "$log" ] || ! iconv -f UTF-16LE -t UTF-8 "$log" | grep -q "dokładnie 16 znaków"; then
    fail "no Polish message in pelvaro-setup.log"
fi

# Silent install; the folder is given with forward slashes and no trailing separator.
archive=$tmp/archiwum
rc=0
"$wine" "$setup" /S "/KEY=$key" "/ARCHIVE=Z:${archive}" "/D=$(winpath "$install_dir")" >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "silent install exited $rc"
for f in Sarvik.exe Lumeno.exe sarvikd.exe lumeno-cli.exe lumeno-cli-pdf.dll Qt6Core.dll Qt6SerialPort.dll \
         libstdc++-6.dll platforms/qwindows.dll help/sarvik/index.html help/lumeno/index.html uninstall.exe; do
    [ -f "$install_dir/$f" ] || fail "not installed: $f"
done
[ -d "$archive" ] || fail "the archive folder was not created"
[ "$(reg_value Options 'Frame key')" = "$key" ] || fail "Frame key is '$(reg_value Options 'Frame key')'"
expected_archive="$(winpath "$archive")\\"
[ "$(reg_value Directories Archives)" = "$expected_archive" ] ||
    fail "Archives is '$(reg_value Directories Archives)', not '$expected_archive'"
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v Sarvik 2>/dev/null | grep -qi 'Sarvik.exe' ||
    fail "Sarvik is not in the autostart"
find "$WINEPREFIX/drive_c" -path '*Pelvaro*' -name 'Lumeno.lnk' | grep -q . || fail "no Start-menu entry for Lumeno"

# lumeno-cli from the installed folder reads a small sample archive through the registry settings.
linux=${PELVARO_LINUX_BUILD_DIR:-build}
generator=$linux/tools/sample-archive/pelvaro-sample-archive
sample_args=(--media 1 --days 2 --receipts 2 --all-closed --frame-key "$key")
if [ -x "$generator" ]; then
    "$generator" "${sample_args[@]}" "$archive" >/dev/null 2>&1
else
    WINEPATH=$(winpath "$install_dir") QT_QPA_PLATFORM=offscreen \
        "$wine" "$winbuild/tools/sample-archive/pelvaro-sample-archive.exe" "${sample_args[@]}" "$(winpath "$archive")" >/dev/null 2>&1
fi
media=$(cd "$install_dir" && QT_QPA_PLATFORM=offscreen "$wine" ./lumeno-cli.exe media 2>&1 | tr -d '\r') ||
    fail "lumeno-cli.exe media failed: $media"
[ "$(find "$archive" -mindepth 1 -maxdepth 1 -type d | wc -l)" -ge 1 ] || fail "no sample archive written"
medium=$(find "$archive" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | head -n 1)
printer=${medium%%.*}
grep -qF "Folder raportów: $expected_archive" <<<"$media" && grep -qF "${printer/_/ }" <<<"$media" ||
    fail "lumeno-cli.exe media does not show $medium in $expected_archive: $media"
# verify reads the frame key from the registry: the medium's key file matches only with the same key.
# Its pages come from the PDF module installed beside lumeno-cli.exe, on the Windows platform
# installed with it (no QT_QPA_PLATFORM: as a shop's PC runs it).
verify=$(cd "$install_dir" && "$wine" ./lumeno-cli.exe verify --pdf "$(winpath "$tmp/verify.pdf")" 2>&1 |
         tr -d '\r') || fail "lumeno-cli.exe verify with the installed frame key failed: $verify"
[ "$(head -c 5 "$tmp/verify.pdf" 2>/dev/null)" = "%PDF-" ] || fail "lumeno-cli.exe verify --pdf wrote no PDF: $verify"

# The uninstaller removes the programs and keeps the archive and the settings.
rc=0
"$wine" "$(winpath "$install_dir/uninstall.exe")" /S "_?=$(winpath "$install_dir")" >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "uninstall exited $rc"
rm -f "$install_dir/uninstall.exe"    # with _?= the uninstaller cannot delete itself
for f in Sarvik.exe lumeno-cli.exe lumeno-cli-pdf.dll Qt6Core.dll platforms help; do
    [ ! -e "$install_dir/$f" ] || fail "left after uninstall: $f"
done
[ -d "$archive/$medium" ] || fail "the archive was removed"
[ "$(reg_value Options 'Frame key')" = "$key" ] || fail "the frame key was removed"
[ "$(reg_value Directories Archives)" = "$expected_archive" ] || fail "the archive folder setting was removed"
if "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v Sarvik >/dev/null 2>&1; then
    fail "Sarvik is still in the autostart"
fi

if [ "$failures" -ne 0 ]; then
    echo "installer test: $failures failure(s)" >&2
    exit 1
fi
echo "installer test: passed"
