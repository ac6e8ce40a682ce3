#!/usr/bin/env bash
# The Debian package, unpacked into a temporary root as dpkg would lay it: the unpacked
# dorvika-db makes the database in a fresh home's data folder, the unpacked program starts
# against it (offscreen), opens it and waits at the login, its log in the data folder, and nothing is written under the unpacked
# program folder. Exit 77 (skipped) where the packaging tools are missing.
set -euo pipefail
source "$(dirname "$0")/../shell/holds_file.sh"
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
tmp=$(mktemp -d)
program=""
cleanup() {
  [ -n "$program" ] && kill -KILL "$program" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# The package from the built tree, made apart from the build folder's own.
(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; exit 1; }
deb=$(ls "$tmp"/out/dorvika_*.deb)
# Whole outputs first: grep -q ending early would break the pipe under pipefail.
info=$(dpkg-deb -I "$deb")
grep -q 'Depends:.*libfbclient2' <<<"$info" || { echo "no Firebird client in Depends"; echo "$info"; exit 1; }
root=$tmp/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/dorvika usr/bin/dorvika-db usr/bin/dorvika-xls-reader \
         usr/share/dorvika/rapor/F_Satis.fr3 usr/share/applications/org.dorvika.Free.desktop \
         usr/share/metainfo/org.dorvika.Free.metainfo.xml; do
  [ -e "$root/$f" ] || { echo "missing in the package: $f"; exit 1; }
done
listing() { (cd "$root" && find . -printf '%p %s %T@\n' | sort); }
listing >"$tmp/before"

home=$tmp/home
mkdir -p "$home"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=offscreen
"$root/usr/bin/dorvika-db" create
db=$XDG_DATA_HOME/dorvika/DORVIKA.FDB
[ -f "$db" ] || { echo "no database at $db"; exit 1; }
checked=$("$root/usr/bin/dorvika-db" check)
grep -q "Veritabanı tam: $db" <<<"$checked" || { echo "$checked"; exit 1; }

# The program opens that database (the engine holds the file) and waits at the login.
"$root/usr/bin/dorvika" >"$tmp/program.out" 2>&1 &
program=$!
wait_until_held "$program" "$db" || { echo "the program did not open $db"; cat "$tmp/program.out"; exit 1; }
sleep 2
kill -0 "$program" 2>/dev/null || { echo "the program ended instead of waiting at the login"; cat "$tmp/program.out"; exit 1; }
kill -KILL "$program"
wait "$program" 2>/dev/null || true
program=""
[ -f "$XDG_DATA_HOME/dorvika/log/dorvika.log" ] || { echo "no log in the data folder"; exit 1; }

listing >"$tmp/after"
diff -u "$tmp/before" "$tmp/after" || { echo "the program folder was written"; exit 1; }
