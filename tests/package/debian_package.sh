#!/usr/bin/env bash
# Unpacks the Debian package into a scratch root (dpkg -x) and uses what it holds from there: its
# control fields, the files a user and a developer expect, kelvaro-cli on the sample, the Python
# module, and a C program built against its headers, pkg-config file and shared library.
# Usage: debian_package.sh PACKAGE.deb SAMPLE PYTHON. Exit status 77 (skipped) without dpkg-deb
# or without the package.
set -euo pipefail
deb=$1 sample=$2 python=$3
command -v dpkg-deb >/dev/null || { echo "dpkg-deb not found: skipped"; exit 77; }
[ -f "$deb" ] || { echo "no package at $deb (make package makes it): skipped"; exit 77; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
fail() { echo "$*"; exit 1; }

[ "$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" = \
  "Package: kelvaro Version: 1.0.0 Architecture: amd64 " ] || fail "control: $(dpkg-deb -f "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libjpeg62-turbo libpng16-16 libgif7 libqt6widgets6 python3-numpy; do
  grep -q "\\b$library\\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

multiarch=$(gcc -print-multiarch)
libdir=$root/usr/lib/$multiarch
for file in usr/bin/kelvaro usr/bin/kelvaro-cli usr/share/man/man1/kelvaro-cli.1.gz \
            usr/share/applications/kelvaro.desktop usr/share/icons/hicolor/scalable/apps/kelvaro.svg \
            usr/share/icons/hicolor/256x256/apps/kelvaro.png \
            usr/include/kelvaro/kelvaro.h usr/include/kelvaro/kelvaro_c.h usr/include/kelvaro/version.h \
            usr/include/kelvaro/picture_file.h \
            "usr/lib/$multiarch/libkelvaro.so.1" "usr/lib/$multiarch/libkelvaro.a" \
            "usr/lib/$multiarch/libkelvaro_loader.so.1" "usr/lib/$multiarch/libkelvaro_loader.a" \
            "usr/lib/$multiarch/pkgconfig/kelvaro.pc" "usr/lib/$multiarch/pkgconfig/kelvaro-loader.pc" \
            "usr/lib/$multiarch/cmake/Kelvaro/KelvaroConfig.cmake" \
            usr/lib/python3/dist-packages/kelvaro/__init__.py usr/lib/python3/dist-packages/kelvaro/batch.py; do
  [ -e "$root/$file" ] || fail "not in the package: $file"
done
[ "$(readelf -d "$libdir/libkelvaro.so.1" | grep -o 'soname: \[.*\]')" = "soname: [libkelvaro.so.1]" ] ||
  fail "libkelvaro.so.1 has no soname libkelvaro.so.1"
zcat "$root/usr/share/man/man1/kelvaro-cli.1.gz" | grep -q '^\.SH OPTIONS' || fail "man page without options"

expected="M1KELVARO/TEST        E1A2B3C LHRAMSKL 0123 350Y012A0001 100"
[ "$("$root/usr/bin/kelvaro-cli" --payload "$sample")" = "$expected" ] || fail "kelvaro-cli did not read $sample"
"$root/usr/bin/kelvaro-cli" --version | grep -q "^kelvaro-cli 1.0.0$" || fail "kelvaro-cli --version"

read_in_python="import kelvaro, sys; sys.stdout.write(kelvaro.read_file(sys.argv[1])[0].text)"
[ "$(LD_LIBRARY_PATH=$libdir PYTHONPATH=$root/usr/lib/python3/dist-packages \
     "$python" -c "$read_in_python" "$sample")" = "$expected" ] || fail "the Python module did not read $sample"

cat > "$root/consumer.c" <<'PROGRAM'
#include <kelvaro/kelvaro_c.h>
#include <stdio.h>
int main(int argc, char** argv) {
  kelvaro_results* results = NULL;
  const int status = kelvaro_read_file(argv[argc - 1], NULL, &results);
  if (status == KELVARO_OK) fputs(kelvaro_results_get(results, 0)->text, stdout);
  kelvaro_results_free(results);
  return status;
}
PROGRAM
sed -i "s|^prefix=.*|prefix=$root/usr|" "$libdir/pkgconfig/"*.pc
flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs kelvaro-loader)
# shellcheck disable=SC2086
cc -std=c11 -o "$root/consumer" "$root/consumer.c" $flags
[ "$(LD_LIBRARY_PATH=$libdir "$root/consumer" "$sample")" = "$expected" ] || fail "the C program did not read $sample"
echo "package ok: $(du -k "$deb" | cut -f1) KiB, Depends: $depends"
