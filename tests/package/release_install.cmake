# A packager's build: Release, no test libraries, the shared ncurses and libtelnet
# (SCRIVLET_STATIC=OFF), warnings not fatal by default; then an install into a scratch prefix
# that must hold the door, its manual page, the README, the documents and the examples.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DJOBS=... -P release_install.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(build "${WORK_DIR}/build")
set(prefix "${WORK_DIR}/prefix")
set(problems "")

# Runs a step unless an earlier one failed.
function(run)
  if(NOT problems STREQUAL "")
    return()
  endif()
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    set(problems "${command} failed:\n${output}" PARENT_SCOPE)
  endif()
endfunction()

function(expect_file path)
  if(NOT EXISTS "${prefix}/${path}")
    set(problems "${problems}\nnot installed: ${path}" PARENT_SCOPE)
  endif()
endfunction()

# A find_package of either test library now fails the configuration.
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_CXX_COMPILER=${CXX} -DBUILD_TESTING=OFF -DSCRIVLET_STATIC=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
if(EXISTS "${build}/CMakeCache.txt")
  file(STRINGS "${build}/CMakeCache.txt" werror REGEX "^SCRIVLET_WERROR:")
  if(NOT werror STREQUAL "SCRIVLET_WERROR:BOOL=OFF")
    set(problems "${problems}\nwarnings are fatal by default: ${werror}")
  endif()
endif()
# Our own compiler must still build the release without a warning.
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}" -DSCRIVLET_WERROR=ON)
run(${CMAKE_COMMAND} --build "${build}" --parallel ${JOBS})
run(${CMAKE_COMMAND} --install "${build}" --prefix "${prefix}")
if(problems STREQUAL "")
  expect_file(bin/scrivlet)
  expect_file(share/man/man1/scrivlet.1)
  foreach(document README.md CHANGELOG.md LICENSE docs/sysop-guide.md docs/architecture.md)
    expect_file(share/doc/scrivlet/${document})
  endforeach()
  execute_process(COMMAND readelf -d "${prefix}/bin/scrivlet" OUTPUT_VARIABLE dynamic)
  foreach(library libncursesw libtelnet libstdc)
    if(NOT dynamic MATCHES "NEEDED[^\n]*${library}")
      set(problems "${problems}\nnot linked as a shared library: ${library}")
    endif()
  endforeach()
  file(GLOB_RECURSE examples RELATIVE "${SOURCE_DIR}/examples" "${SOURCE_DIR}/examples/*")
  foreach(example ${examples})
    expect_file(share/doc/scrivlet/examples/${example})
  endforeach()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${problems}")
endif()
