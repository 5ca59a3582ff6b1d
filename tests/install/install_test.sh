#!/bin/sh
# Installs the build into a temporary prefix, then builds the README's program against that copy with
# find_package and with pkg-config, runs both and checks their pictures.
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The prefix of the README's lines, ~/korvath, with the home folder here.
prefix="$work/korvath"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

# The program exactly as the README shows it.
awk '/<!-- use-the-library -->/ { on = 1; next }
     on && /^```cpp/ { code = 1; next }
     code && /^```/ { exit }
     code { print }' "$source/README.md" > "$work/hello.cpp"
test -s "$work/hello.cpp" || { echo "no program found in the README's use-the-library section"; exit 1; }

cmake -S "$source/tests/install" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
      -DHELLO_SOURCE="$work/hello.cpp" > "$work/configure.log" || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/cmake" > "$work/build.log" || { cat "$work/build.log"; exit 1; }

# The README's pkg-config lines exactly as written, in a shell of their own whose home is here.
awk '/^# pkg-config:/ { on = 1; next } on && /^```/ { exit } on { print }' "$source/README.md" > "$work/pkg-config.sh"
test -s "$work/pkg-config.sh" || { echo "no pkg-config lines found in the README"; exit 1; }
mkdir "$work/pc"
cp "$work/hello.cpp" "$work/pc/hello.cpp"
(cd "$work/pc" && env -u PKG_CONFIG_PATH HOME="$work" sh -eu "$work/pkg-config.sh") ||
  { echo "the README's pkg-config lines failed:"; cat "$work/pkg-config.sh"; exit 1; }
test -x "$work/pc/hello" || { echo "the README's pkg-config lines made no ./hello"; exit 1; }
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" c++ -std=c++20 "$source/tests/install/window_check.cpp" \
    -o "$work/pc/window_check" $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs korvath-window)

# Each program runs in a directory of its own, which it mounts as C: and writes its picture into.
for kind in cmake pc; do
  mkdir -p "$work/run-$kind"
  (cd "$work/run-$kind" && "$work/$kind/hello")
  SDL_VIDEODRIVER=offscreen "$work/$kind/window_check"
done
cmp "$work/run-cmake/hello.png" "$work/run-pc/hello.png"

# The box in colour 1 (blue) on the ground, colour 0 (black), and text in colour 14 (yellow) inside it.
picture="$work/run-cmake/hello.png"
pixel() { convert "$picture" -format "%[pixel:p{$1}]" info:; }
test "$(pixel 45,65)" = "srgb(0,0,170)" || { echo "box at 45,65 is $(pixel 45,65)"; exit 1; }
test "$(pixel 10,10)" = "srgb(0,0,0)" || { echo "ground at 10,10 is $(pixel 10,10)"; exit 1; }
yellow=$(convert "$picture" -crop 96x16+112+92 -fill black +opaque "srgb(255,255,85)" -fill white \
         -opaque "srgb(255,255,85)" -format "%[fx:mean*w*h]" info:)
test "$yellow" -gt 100 || { echo "only $yellow text pixels where the text should be"; exit 1; }
outside=$(convert "$picture" -fill black +opaque "srgb(255,255,85)" -fill white -opaque "srgb(255,255,85)" \
          -format "%[fx:mean*w*h]" info:)
test "$outside" -eq "$yellow" || { echo "text pixels outside the text's cells"; exit 1; }

# The installed demo names the sample data the install put beside it, and plays on it.
mkdir "$work/empty"
said=$(cd "$work/empty" && "$prefix/bin/korvath-demo" --headless --keys q 2>&1)
echo "$said" | grep -qF "the sample data is in $prefix/share/korvath/data" ||
  { echo "the installed demo does not name its installed data: $said"; exit 1; }
test "$(ls "$prefix/share/korvath/data" | wc -l)" -eq 41 || { echo "the installed data set is not whole"; exit 1; }
(cd "$work/empty" && "$prefix/bin/korvath-demo" --headless --dir "$prefix/share/korvath/data" --keys 6q \
   --screenshot shot.png) > /dev/null
test -s "$work/empty/shot.png" || { echo "the installed demo drew nothing on its installed data"; exit 1; }
for page in korvath-demo mcstool txtpreview make-sample-data; do
  test -s "$prefix/share/man/man1/$page.1" || { echo "no installed manual page for $page"; exit 1; }
done
echo "installed package: find_package and pkg-config builds ran and drew the same picture; the demo found its data"
