# The library's sources, room by room, in one list that the native build and the web build both read.
# Paths are from the top of the tree. The font store's generated source is added by each build.
set(KORVATH_PLATFORM_SOURCES
  platform/bios.cpp platform/clock.cpp platform/display.cpp platform/keyboard.cpp platform/machine.cpp
  platform/memory.cpp platform/program_memory.cpp platform/speaker.cpp platform/timer.cpp platform/us_keyboard.cpp
  platform/dos.cpp platform/dos_drive.cpp platform/dos_files.cpp platform/dos_names.cpp
  platform/vga.cpp platform/vga_dac.cpp platform/vga_plane_rows.cpp)
set(KORVATH_LIBRARY_SOURCES
  runtime/program.cpp
  video/blocks.cpp video/planar_rows.cpp video/scr.cpp video/spr.cpp
  text/font_store.cpp text/txt.cpp text/utf8_to_johab.cpp
  services/file.cpp services/mem.cpp services/pal.cpp services/screen_file.cpp
  helpers/files.cpp helpers/frame_file.cpp helpers/helpers.cpp helpers/palettes.cpp helpers/sprites.cpp
  helpers/keys.cpp helpers/sound.cpp helpers/text.cpp helpers/timing.cpp)
# Our picture helpers read and write PNG through the support library (libpng): in the native library only,
# as the web page has no use for them.
set(KORVATH_PICTURE_SOURCES helpers/pictures.cpp helpers/png_frame.cpp)
set(KORVATH_DEMO_SOURCES demo/demo.cpp demo/moves.cpp demo/show_frame.cpp demo/title.cpp)

# The same lists as absolute paths: korvath_sources(VARIABLE ROOT LIST...).
function(korvath_sources variable root)
  set(paths)
  foreach(list ${ARGN})
    foreach(source ${${list}})
      list(APPEND paths ${root}/${source})
    endforeach()
  endforeach()
  set(${variable} ${paths} PARENT_SCOPE)
endfunction()
