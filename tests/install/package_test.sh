#!/bin/sh
# The Debian packages as someone who installs them sees them: CPack makes them from the build, their
# control data names the packages they need, and unpacked into a folder of their own (dpkg -x) the demo
# plays from any folder on its installed data, the menu entry and the metadata pass their validators,
# the icon is there at every size, and the README's program builds against the installed library.
# package_test.sh BUILD SOURCE: BUILD is the whole project's build.
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source/tests/install/shell_helpers.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

run_logged "$work/cpack.log" cpack --config "$build/CPackConfig.cmake" -B "$work/packages"
demo_deb=$(ls "$work/packages"/korvath-demo_"$version"-1_*.deb)
dev_deb=$(ls "$work/packages"/korvath-dev_"$version"-1_*.deb)

# The control data: name, version, and the Debian packages each needs.
field() { dpkg-deb --field "$1" "$2"; }
test "$(field "$demo_deb" Package)" = korvath-demo || fail "the demo's package is named $(field "$demo_deb" Package)"
test "$(field "$dev_deb" Version)" = "$version-1" || fail "the library's package has version $(field "$dev_deb" Version)"
dpkg-deb --info "$demo_deb" > "$work/demo.info"
for needed in libsdl2 libpng libgif libc6; do
  field "$demo_deb" Depends | grep -q "$needed" || fail "korvath-demo does not depend on $needed: $(field "$demo_deb" Depends)"
done
for needed in libpng-dev libgif-dev libsdl2-dev; do
  field "$dev_deb" Depends | grep -q "$needed" || fail "korvath-dev does not depend on $needed"
done

root="$work/root"
dpkg -x "$demo_deb" "$root"
dpkg -x "$dev_deb" "$root"
usr="$root/usr"

# The demo from a folder of its own, on the data that came with it, draws what the build's demo draws.
mkdir "$work/anywhere"
(cd "$work/anywhere" && "$usr/bin/korvath-demo" --headless --sample-data --keys 66q --screenshot installed.png) \
  > "$work/run.log" 2>&1 || { cat "$work/run.log"; fail "the installed demo did not play on its installed data"; }
"$build/korvath-demo/korvath-demo" --headless --dir "$build/data" --keys 66q --screenshot "$work/built.png" > /dev/null
cmp "$work/anywhere/installed.png" "$work/built.png" || fail "the installed demo drew another picture than the build's"
"$usr/bin/korvath-demo" --version | grep -qx "korvath-demo $version" || fail "the installed demo is not version $version"
for program in mcstool txtpreview make-sample-data; do
  "$usr/bin/$program" --version | grep -qx "$program $version" || fail "the installed $program is not version $version"
  test -s "$usr/share/man/man1/$program.1" || fail "no manual page for $program"
done

# The desktop: the menu entry starts the demo on its data, the metadata is whole, the icon at each size.
desktop="$usr/share/applications/org.korvath.Demo.desktop"
desktop-file-validate "$desktop" || fail "the menu entry does not validate"
grep -qx 'Exec=korvath-demo --sample-data' "$desktop" || fail "the menu entry does not start the demo on its data"
appstreamcli validate --no-net "$usr/share/metainfo/org.korvath.Demo.metainfo.xml" > "$work/appstream.log" ||
  { cat "$work/appstream.log"; fail "the AppStream metadata does not validate"; }
grep -q "<release version=\"$version\"" "$usr/share/metainfo/org.korvath.Demo.metainfo.xml" ||
  fail "the AppStream metadata has no release $version"
for size in 16 22 24 32 48 64 128 256; do
  icon="$usr/share/icons/hicolor/${size}x${size}/apps/korvath-demo.png"
  test "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" || fail "no ${size}x${size} icon"
done

# The library: the versions it carries, and the README's program built against it both ways.
grep -qx "Version: $version" "$usr/lib/pkgconfig/korvath.pc" || fail "korvath.pc is not version $version"
grep -q "PACKAGE_VERSION \"$version\"" "$usr/lib/cmake/Korvath/KorvathConfigVersion.cmake" ||
  fail "the CMake package is not version $version"
test -s "$usr/share/doc/korvath-dev/examples/drawing.cpp" || fail "korvath-dev holds no examples"
readme_program "$source/README.md" "$work/hello"
run_logged "$work/hello-configure.log" cmake -S "$work/hello" -B "$work/hello-build" -DCMAKE_PREFIX_PATH="$usr"
run_logged "$work/hello-build.log" cmake --build "$work/hello-build"
PKG_CONFIG_PATH="$usr/lib/pkgconfig" run_logged "$work/hello-pc.log" \
  sh -c 'c++ "$1" -o "$2" $(pkg-config --cflags --libs korvath-host)' sh "$work/hello/hello.cpp" "$work/hello-pc"
for program in hello-build/hello hello-pc; do
  mkdir -p "$work/run-$(basename "$program")"
  (cd "$work/run-$(basename "$program")" && "$work/$program") > /dev/null
done
cmp "$work/run-hello/hello.png" "$work/run-hello-pc/hello.png" || fail "the README's program drew two pictures"
echo "both packages install, run and build as the README says (version $version)"
