# Stages the public headers as a program includes them: SOURCE/HEADER becomes OUT/korvath/HEADER, and
# each #include "X" of a public header X becomes #include <korvath/X>. A public header that includes a
# header of ours that is not public stops the build: it would not compile where it is installed.
# cmake -DSOURCE=... -DOUT=... -DHEADERS="a.h;b/c.h" -P stage_headers.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${OUT}/korvath)  # a header no longer public leaves the staged tree, and the package
foreach(header ${HEADERS})
  file(READ ${SOURCE}/${header} text)
  string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
  foreach(include ${includes})
    string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" included "${include}")
    if(NOT included IN_LIST HEADERS)
      message(FATAL_ERROR "${header} is public and includes ${included}, which is not")
    endif()
    string(REPLACE "${include}" "#include <korvath/${included}>" text "${text}")
  endforeach()
  file(WRITE ${OUT}/korvath/${header} "${text}")
endforeach()
