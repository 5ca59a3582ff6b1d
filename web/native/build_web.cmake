# The web page's build, run by the native build at every build: configures the emscripten build folder
# when it has no build files (the first build, or after the folder was deleted), then builds it.
#   cmake -DEMCMAKE=... -DSOURCE=web -DWEB_BUILD=... -DNATIVE_BUILD=... -P build_web.cmake
# Debian's emscripten finds its JavaScript optimizer's parser only through NODE_PATH.
set(ENV{NODE_PATH} /usr/share/nodejs)
if(NOT EXISTS ${WEB_BUILD}/build.ninja)
  execute_process(COMMAND ${EMCMAKE} ${CMAKE_COMMAND} -S ${SOURCE} -B ${WEB_BUILD} -G Ninja
                          -DKORVATH_NATIVE_BUILD=${NATIVE_BUILD}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the web page's build could not be set up in ${WEB_BUILD}")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WEB_BUILD} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the web page did not build in ${WEB_BUILD}")
endif()
