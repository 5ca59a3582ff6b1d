#!/bin/sh
# The package as a program sees it. Runs the README's commands as written in a scratch home: the library
# built alone (with GTest, CLI11 and Python hidden from it) and installed into ~/korvath, the README's
# program built against it with CMake and with pkg-config; then checks the installed headers (each
# compiles alone, they are exactly what the public headers include, and each declares only what an
# installed library defines), builds docs/api.md's first-hour programs and a window check on the
# package, runs them headless and checks their pictures; builds the Fireball game as the README says and
# plays it headless.
# The whole project's install holds the same package, and the demo with its data and manual pages.
# install_test.sh BUILD SOURCE: BUILD is the whole project's build.
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
export CMAKE_GENERATOR=Ninja CMAKE_BUILD_PARALLEL_LEVEL=4
. "$source/tests/install/shell_helpers.sh"
readme_program "$source/README.md" "$work/hello"
extract "$source/README.md" "<!-- use-the-library: commands -->" > "$work/commands.sh"
for file in hello/hello.cpp hello/CMakeLists.txt commands.sh; do
  test -s "$work/$file" || fail "no $file in the README's use-the-library section"
done
ln -s "$source" "$work/korvath"

# The README's commands, one after another as a reader types them.
(cd "$work" && export CMAKE_TOOLCHAIN_FILE="$source/tests/install/hide_test_packages.cmake" &&
   run_logged "$work/commands.log" sh -ex commands.sh)
prefix="$HOME/korvath"
if ninja -C "$work/korvath-build" -t targets all | grep -E '^(web_page|korvath-demo|mcstool|[a-z]+_tests):' ; then
  fail "the library built alone builds more than the library"
fi

# Each program runs in a directory of its own, which it mounts as C: and writes its picture into.
for kind in hello-build/hello hello-pc; do
  mkdir -p "$work/run-$(basename "$kind")"
  (cd "$work/run-$(basename "$kind")" && "$work/$kind")
done
cmp "$work/run-hello/hello.png" "$work/run-hello-pc/hello.png"
pixel() { convert "$1" -format "%[pixel:p{$2}]" info:; }
# count PICTURE COLOUR [CROP]: how many pixels of the colour (in the crop, WxH+X+Y).
count() { convert "$1" ${3:+-crop "$3"} -fill black +opaque "$2" -fill white -opaque "$2" -format "%[fx:round(mean*w*h)]" info:; }
# centre PICTURE COLOUR CROP: the middle column of the colour's pixels in the crop.
centre() { convert "$1" -crop "$3" -fill black +opaque "$2" -trim -format "%[fx:floor(page.x+w/2)]" info:; }
expect() { test "$2" = "$3" || fail "$1: $2, not $3"; }
picture="$work/run-hello/hello.png"
expect "hello: box at 45,65" "$(pixel "$picture" 45,65)" "srgb(0,0,170)"
expect "hello: ground at 10,10" "$(pixel "$picture" 10,10)" "srgb(0,0,0)"
yellow=$(count "$picture" "srgb(255,255,85)" 96x16+112+92)
test "$yellow" -gt 100 || fail "hello: only $yellow text pixels where the text should be"
expect "hello: text pixels outside the text's cells" "$(count "$picture" "srgb(255,255,85)")" "$yellow"

# The same package from the whole project's build, which installs the demo, its sample data and the
# manual pages as well: the installed demo names the data beside it, and plays on it.
run_logged "$work/install-all.log" cmake --install "$build" --prefix "$work/all"
listing() { (cd "$1" && find include lib -type f | sort); }
listing "$prefix" > "$work/alone.list"
listing "$work/all" > "$work/all.list"
diff "$work/alone.list" "$work/all.list" || fail "the whole build installs another package than the library alone"
mkdir "$work/empty"
said=$(cd "$work/empty" && "$work/all/bin/korvath-demo" --headless --keys q 2>&1)
echo "$said" | grep -qF "the sample data is in $work/all/share/korvath/data" ||
  fail "the installed demo does not name its installed data: $said"
test "$(ls "$work/all/share/korvath/data" | wc -l)" -eq 41 || fail "the installed data set is not whole"
(cd "$work/empty" && "$work/all/bin/korvath-demo" --headless --dir "$work/all/share/korvath/data" --keys 6q \
   --screenshot shot.png) > /dev/null
test -s "$work/empty/shot.png" || fail "the installed demo drew nothing on its installed data"
for page in korvath-demo mcstool txtpreview make-sample-data; do
  test -s "$work/all/share/man/man1/$page.1" || fail "no installed manual page for $page"
done

# The installed headers: each compiles alone, they are what the public headers include and no more, and
# they declare only what the installed libraries define.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
cflags=$(pkg-config --cflags korvath)
(cd "$prefix/include" && find korvath -name '*.h' | sort) > "$work/installed.list"
while read -r header; do
  printf '#include <%s>\n' "$header" | c++ $cflags -fsyntax-only -x c++ - || fail "$header does not compile alone"
done < "$work/installed.list"
c++ $cflags -MM -x c++ "$prefix/include/korvath/korvath.h" "$prefix/include/korvath/host/runner.h" \
    "$prefix/include/korvath/host/window.h" | tr ' \\' '\n\n' | grep "/include/korvath/" |
  sed 's|.*/include/korvath/|korvath/|' | sort -u > "$work/needed.list"
diff "$work/needed.list" "$work/installed.list" || fail "installed headers that no public header needs, or missing"
python3 "$source/tests/install/declarations_check.py" "$prefix"

# The first-hour programs of docs/api.md and the window check, on the package, with no standard set.
mkdir "$work/first-hour"
for name in box slideshow walker greeting; do
  extract "$source/docs/api.md" "<!-- first-hour: $name -->" > "$work/first-hour/$name.cpp"
  test -s "$work/first-hour/$name.cpp" || fail "no first-hour program $name in docs/api.md"
done
run_logged "$work/configure.log" cmake -S "$source/tests/install" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DFIRST_HOUR_DIR="$work/first-hour"
run_logged "$work/build.log" cmake --build "$work/consumer"
mkdir "$work/pc"
for name in box slideshow walker greeting; do
  run_logged "$work/pc-$name.log" c++ "$work/first-hour/$name.cpp" -o "$work/pc/$name" \
    $(pkg-config --cflags --libs korvath-window)
done
run_logged "$work/pc-window.log" c++ "$source/tests/install/window_check.cpp" -o "$work/window_check-pc" \
  $(pkg-config --cflags --libs korvath-window)

# Headless: no display, so each runs without a window and ends when it waits for a key. Both builds run,
# each in a folder of its own that holds the pictures, and write the same picture.
run_first_hour() {  # run_first_hour NAME PICTURE ARGUMENTS...
  name=$1
  written=$2
  shift 2
  for kind in consumer pc; do
    mkdir -p "$work/run-$kind/$name"
    python3 "$source/tests/install/make_pictures.py" "$work/run-$kind/$name"
    (cd "$work/run-$kind/$name" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy "$work/$kind/$name" "$@")
  done
  cmp "$work/run-consumer/$name/$written" "$work/run-pc/$name/$written" || fail "$name: the two builds differ"
}
run_first_hour box box.png
picture="$work/run-consumer/box/box.png"
expect "box: inside" "$(pixel "$picture" 100,60)" "srgb(0,0,170)"
expect "box: edge" "$(pixel "$picture" 60,100)" "srgb(255,255,255)"
expect "box: outside" "$(pixel "$picture" 20,20)" "srgb(0,0,0)"
test "$(count "$picture" "srgb(255,255,85)" 200x16+60+92)" -gt 80 || fail "box: no text in the box"
middle=$(centre "$picture" "srgb(255,255,85)" 200x16+60+92)
test "$middle" -ge 155 && test "$middle" -le 165 || fail "box: the text is centred on column $middle"

run_first_hour slideshow SHOWN.PNG picture.png
expect "slideshow: pixels that differ from the picture" \
  "$(compare -metric AE "$work/run-consumer/slideshow/picture.png" "$work/run-consumer/slideshow/SHOWN.PNG" null: 2>&1)" 0
if (cd "$work/run-consumer/slideshow" && env -u DISPLAY SDL_VIDEODRIVER=dummy "$work/consumer/slideshow" NONE.PCX) \
   2> "$work/none.err"; then
  fail "slideshow: a missing picture went unnoticed"
fi
grep -q "^slideshow: NONE.PCX: cannot be opened: file not found (DOS error 2)$" "$work/none.err" ||
  fail "slideshow: a missing picture is reported as: $(cat "$work/none.err")"
test ! -e "$work/run-consumer/slideshow/NONE.PCX" || fail "slideshow: the missing picture was created"

run_first_hour walker walker.png
picture="$work/run-consumer/walker/walker.png"
expect "walker: head" "$(pixel "$picture" 288,122)" "srgb(255,255,85)"
expect "walker: body" "$(pixel "$picture" 288,134)" "srgb(170,0,0)"
expect "walker: legs of the first frame" "$(pixel "$picture" 285,145)" "srgb(170,0,0)"
expect "walker: sky beside the head, where the frame is transparent" "$(pixel "$picture" 281,122)" "srgb(0,170,170)"
expect "walker: sky where the second frame's legs would be" "$(pixel "$picture" 282,145)" "srgb(0,170,170)"
expect "walker: sky behind the start" "$(pixel "$picture" 10,120)" "srgb(0,170,170)"
expect "walker: earth" "$(pixel "$picture" 10,170)" "srgb(170,85,0)"

run_first_hour greeting greeting.png
picture="$work/run-consumer/greeting/greeting.png"
expect "greeting: ground" "$(pixel "$picture" 0,0)" "srgb(32,32,97)"
gold="srgb(255,211,40)"
test "$(count "$picture" "$gold" 320x16+0+76)" -gt 300 || fail "greeting: no Korean line"
test "$(count "$picture" "$gold" 320x16+0+108)" -gt 150 || fail "greeting: no Latin line"
test "$(count "$picture" "srgb(97,0,0)")" -gt 100 || fail "greeting: no shadow"
for row in 76 108; do
  middle=$(centre "$picture" "$gold" 320x16+0+$row)
  test "$middle" -ge 155 && test "$middle" -le 165 || fail "greeting: the line at $row is centred on $middle"
done

# Fireball, built outside the tree with the README's commands, both ways, and played headless on the
# sample data from a key script: both builds play the same game, as the trace tells it.
extract "$source/README.md" "<!-- fireball: commands -->" > "$work/fireball.sh"
test -s "$work/fireball.sh" || fail "no fireball commands in the README"
(cd "$work" && run_logged "$work/fireball.log" sh -ex fireball.sh)
script='{wait 35}{hold Space 3}{wait 20}{hold Right 40}{wait 60}q{wait 1}q'
for kind in fireball-build/fireball fireball-pc; do
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$work/$kind" "$build/data" --keys "$script" \
     --trace "$work/$(basename "$kind").jsonl")
done
cmp "$work/fireball.jsonl" "$work/fireball-pc.jsonl" || fail "fireball: the two builds play differently"
grep -v '"tone"' "$work/fireball.jsonl" | tr '\n' ' ' > "$work/fireball.events"
expect "fireball: its events" "$(cat "$work/fireball.events")" \
  '{"event":"title"} {"event":"play"} {"event":"walk","direction":1,"x":130} {"event":"walk","direction":0,"x":170} {"event":"over"} {"event":"fade"} {"event":"end","status":0} '

# A window of one's own: titled with the program's name unless it names one, and the library's
# messages in the program's name. Under a virtual X server, with a sound driver that is not there.
if command -v xvfb-run > /dev/null; then
  for check in "$work/consumer/window_check" "$work/window_check-pc"; do
    name=$(basename "$check")
    SDL_AUDIODRIVER=korvath-none xvfb-run -a "$check" > "$work/window.out" 2> "$work/window.err" || true
    expect "$name: the window" "$(cat "$work/window.out")" "window: $name"
    grep -q "^$name: no sound, so the speaker is silent" "$work/window.err" || fail "no sound said as: $(cat "$work/window.err")"
    if grep -q "korvath-demo" "$work/window.err"; then fail "the window library speaks as the demo"; fi
    xvfb-run -a "$check" "My game" > "$work/window.out" 2> "$work/window.err" || true
    expect "$name: a window titled by the program" "$(cat "$work/window.out")" "window: My game"
  done
else
  echo "window check skipped: xvfb-run is not installed"
fi
echo "installed package: the README's commands, the headers, the first hour, Fireball and the window check all hold"
