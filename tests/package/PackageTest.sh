#!/usr/bin/env bash
# Builds the Debian package from the build tree with CPack (no network) and checks what a
# technician's machine would get: the three programs, the desktop entry (valid, pointing at the
# program and the icon), the help pages, the man pages, the Ansible collection and the declared
# dependencies.
# Exits 77 (skipped) when the packaging tools are not installed.
set -euo pipefail
build=$1

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate file; do
  command -v "$tool" >/dev/null || { echo "package test skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/korslenta_*_amd64.deb)
[ -f "${debs[0]}" ] || fail "no korslenta_<version>_amd64.deb"
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
expected=(
  ./usr/bin/korslenta ./usr/bin/korslenta-cli ./usr/bin/register-emulator
  ./usr/share/applications/korslenta.desktop
  ./usr/share/icons/hicolor/scalable/apps/korslenta.svg
  ./usr/share/korslenta/Help.html ./usr/share/korslenta/Error.html
  ./usr/share/korslenta/Help.mht ./usr/share/korslenta/Error.mht
  ./usr/share/ansible/collections/ansible_collections/korslenta/register/galaxy.yml
  ./usr/share/ansible/collections/ansible_collections/korslenta/register/plugins/modules/plu.py
)
if command -v help2man >/dev/null; then
  expected+=(./usr/share/man/man1/korslenta-cli.1.gz ./usr/share/man/man1/register-emulator.1.gz)
fi
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/contents" || fail "$path is missing from the package"
done
# Nothing of the build tree's own (tests, libraries, headers) goes in.
unexpected=$(grep -vE '^\./usr/(bin|share/(applications|icons|korslenta|man|ansible))(/|$)|^\./usr/(share/)?$' "$work/contents" || true)
if grep -q '__pycache__' "$work/contents"; then fail "compiled Python in the package"; fi
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

depends=$(dpkg-deb -f "$deb" Depends)
for dep in fonts-wine fonts-liberation qt6-translations-l10n libqt6widgets6; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"

dpkg-deb -x "$deb" "$work/root"
desktop=$work/root/usr/share/applications/korslenta.desktop
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = 'korslenta --desktop %f' ] || fail "desktop entry starts: $exec_line"
grep -qx 'Icon=korslenta' "$desktop" || fail "desktop entry names another icon"
grep -q '<svg' "$work/root/usr/share/icons/hicolor/scalable/apps/korslenta.svg" || fail "icon is no SVG"
grep -q 'Подключение к РРО' "$work/root/usr/share/korslenta/Help.html" || fail "Help.html"
grep -q '<html' "$work/root/usr/share/korslenta/Error.html" || fail "Error.html"
if command -v help2man >/dev/null; then
  # korslenta-cli speaks Russian, and so do the sections of its page.
  zcat "$work/root/usr/share/man/man1/korslenta-cli.1.gz" | grep -q '^\.SH ПАРАМЕТРЫ' || fail "man page"
  zcat "$work/root/usr/share/man/man1/korslenta-cli.1.gz" | grep -q '^\.SH ОБЗОР' || fail "man page synopsis"
  zcat "$work/root/usr/share/man/man1/register-emulator.1.gz" | grep -q '^\.SH OPTIONS' || fail "emulator man page"
fi
# Started as the menu starts it, the window works in ~/korslenta, which it makes.
home=$work/home
mkdir -p "$home"
read -r -a command <<<"${exec_line% %f}"
(cd "$home" && exec env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen \
   KORSLENTA_NO_BROWSER=1 "$work/root/usr/bin/${command[0]}" "${command[@]:1}" >/dev/null 2>&1) &
window=$!
for _ in $(seq 100); do [ -d "$home/korslenta" ] && break; sleep 0.1; done
kill "$window" 2>/dev/null || true
wait "$window" 2>/dev/null || true
[ -d "$home/korslenta" ] || fail "the menu's start made no ~/korslenta"
for program in korslenta korslenta-cli register-emulator; do
  file "$work/root/usr/bin/$program" | grep -q 'ELF 64-bit' || fail "$program is not a program"
done
echo "package ok: $(basename "$deb")"
