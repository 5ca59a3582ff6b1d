#!/bin/sh
# Installs the build into a temporary prefix, then builds the README's program against that copy with
# find_package and with pkg-config, runs both and checks their pictures.
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"

# The program exactly as the README shows it.
awk '/<!-- use-the-library -->/ { on = 1; next }
     on && /^```cpp/ { code = 1; next }
     code && /^```/ { exit }
     code { print }' "$source/README.md" > "$work/hello.cpp"
test -s "$work/hello.cpp" || { echo "no program found in the README's use-the-library section"; exit 1; }

cmake -S "$source/tests/install" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
      -DHELLO_SOURCE="$work/hello.cpp" > "$work/configure.log" || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/cmake" > "$work/build.log" || { cat "$work/build.log"; exit 1; }

export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
mkdir "$work/pc"
c++ -std=c++20 "$work/hello.cpp" -o "$work/pc/hello" $(pkg-config --cflags --libs korvath-host)
c++ -std=c++20 "$source/tests/install/window_check.cpp" -o "$work/pc/window_check" \
    $(pkg-config --cflags --libs korvath-window)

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
echo "installed package: find_package and pkg-config builds ran and drew the same picture"
