# `make package`: Debian packages by CPack, one a component of the install.
#   korvath-demo  the programs, their man pages, the sample data set (share/korvath/data), the menu
#                 entry, the icon and the AppStream metadata
#   korvath-dev   the static libraries, the headers, the CMake package, the pkg-config files, the docs
#                 and the examples' sources
# The version is the project's; the demo's dependencies are read from its programs by dpkg-shlibdeps,
# beside SDL2, which the window loads when it opens.
set(KORVATH_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/korvath-dev)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md DESTINATION ${KORVATH_DOC_DIR}
        COMPONENT dev)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${KORVATH_DOC_DIR}/docs COMPONENT dev)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${KORVATH_DOC_DIR}/examples COMPONENT dev)

set(KORVATH_MAINTAINER "Korvath maintainers <maintainers@korvath.invalid>"
    CACHE STRING "The packages' maintainer, as Debian writes it")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvath)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT ${KORVATH_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Without the build's debugging information: a player needs none, and the packages are a tenth the size.
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL dev)
if(NOT KORVATH_LIBRARY_ONLY)
  list(APPEND CPACK_COMPONENTS_ALL demo)
endif()

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME korvath-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION games)
set(CPACK_DEBIAN_DEMO_PACKAGE_SHLIBDEPS ON)
# The window loads SDL2 when it opens (dlopen), where dpkg-shlibdeps cannot see it; the rest it reads.
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "libsdl2-2.0-0")
set(CPACK_COMPONENT_DEMO_DESCRIPTION
    "The Korvath 2 fighting-game demo on a modelled DOS PC, and its art tools\n"
    "A fighter shows a title, then plays one move for each digit key, in a window at 4:3 or headless\n"
    "with key scripts, traces and GIF recordings; mcstool, txtpreview and make-sample-data make and\n"
    "read its frame, palette and picture files.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME korvath-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libpng-dev, libgif-dev, libsdl2-dev, pkg-config")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "The Korvath library for programs of their own on a modelled DOS PC\n"
    "The display kernel (pages, pixels, lines, blocks, sprites), the 8x16 Latin and 16x16 Hangul text\n"
    "renderer, palettes, DOS files, picture files and memory helpers, with a host that runs a program\n"
    "in an SDL2 window or headless: static libraries, headers, CMake and pkg-config files, examples.")
include(CPack)
