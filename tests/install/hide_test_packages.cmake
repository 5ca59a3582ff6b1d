# A toolchain file the installed-package test names in CMAKE_TOOLCHAIN_FILE (read from the environment,
# so that the README's commands run as written): the packages that only the tests and tools need are
# not there for the library's own build, so any find_package of them fails it.
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON)
set(CMAKE_DISABLE_FIND_PACKAGE_CLI11 ON)
set(CMAKE_DISABLE_FIND_PACKAGE_Python3 ON)
set(CMAKE_DISABLE_FIND_PACKAGE_PythonInterp ON)
