# Helpers that keep every folder's CMakeLists.txt short and alike.
#
#   rv_library(<name> [QT] [DEPS <targets>...])
#       A static library of every *.cpp in the current folder (not in tests/).
#       QT links Qt 6 Widgets and turns on moc/uic/rcc.
#   rv_tests(<name> [QT] [DEPS <targets>...])
#       One GoogleTest program, <name>_tests, of every tests/*.cpp, with the
#       shared test helpers of testsupport/ on its include path; each test
#       registered with CTest as <name>_<file stem>.<suite>.<test>.
#   rv_executable(<name> [QT] [DEPS <targets>...])
#       A program of every *.cpp in the current folder (not in tests/).
#   rv_shared_library(<name> [QT] [PLUGIN] [DEPS <targets>...])
#       A shared library (lib<name>.so) of every *.cpp in the current folder;
#       PLUGIN names it <name>.rtp, the suffix of task plug-ins.
#   rv_fuzzers(<name> [DEPS <targets>...])
#       With RV_FUZZ on, one libFuzzer program per fuzz/*.cpp.
#   rv_add_layers(<folder>...)
#       add_subdirectory for each folder that has a CMakeLists.txt.
#
# Every program and shared library (tests and benchmarks too) carries the
# project's four-part version in its ELF section "rv_version", readable from
# the file on disk (platform/win/VersionStamp.h).

# The top of the source tree, whichever project includes this file.  Tests
# find the outside checkers beside their sources through RV_SOURCE_DIR, set
# to it for every test: __FILE__ may be relative to the build folder when a
# compiler cache rewrites paths.
get_filename_component(RV_TREE_TOP "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(rv_add_layers)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt.
function(rv_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
       "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(NOT child STREQUAL "tests" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The demo install that the server and client programs carry as their
# default root (made by server/defaultroot, added to each program as the
# resource section "rvres.ROOT.DEFAULT").
set(RV_DEFAULT_ROOT_IMAGE "${CMAKE_BINARY_DIR}/generated/DefaultRoot.rvz")

foreach(part MAJOR MINOR PATCH TWEAK)
  set(v "${CMAKE_PROJECT_VERSION_${part}}")
  if(v STREQUAL "")
    set(v 0)
  endif()
  set(RV_VERSION_${part} ${v})
endforeach()
set(RV_VERSION_RELEASE ${RV_VERSION_PATCH})
set(RV_VERSION_BUILD ${RV_VERSION_TWEAK})
set(RV_VERSION_STAMP_SOURCE "${CMAKE_BINARY_DIR}/generated/rv_version_stamp.c")
configure_file("${CMAKE_CURRENT_LIST_DIR}/VersionStamp.c.in" "${RV_VERSION_STAMP_SOURCE}" @ONLY)

function(rv_stamp_version target)
  target_sources(${target} PRIVATE "${RV_VERSION_STAMP_SOURCE}")
endfunction()

macro(rv_use_qt target)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
endmacro()

function(rv_library name)
  cmake_parse_arguments(RV "QT" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB hdrs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT srcs)
    # A folder with headers only (or none yet) is an interface library.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${RV_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${RV_DEPS})
  if(RV_QT)
    rv_use_qt(${name})
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::PrintSupport)
  endif()
endfunction()

# A program or shared library of every *.cpp in the current folder.
function(rv_linked_target name kind)
  cmake_parse_arguments(RV "QT;PLUGIN" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB hdrs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(kind STREQUAL "EXECUTABLE")
    add_executable(${name} ${srcs} ${hdrs})
  else()
    add_library(${name} SHARED ${srcs} ${hdrs})
    if(RV_PLUGIN)
      set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".rtp")
    endif()
  endif()
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${RV_DEPS})
  if(RV_QT)
    rv_use_qt(${name})
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::PrintSupport)
  endif()
  rv_stamp_version(${name})
endfunction()

function(rv_executable name)
  rv_linked_target(${name} EXECUTABLE ${ARGN})
endfunction()

function(rv_shared_library name)
  rv_linked_target(${name} SHARED ${ARGN})
endfunction()

# The CTest names of a test program's tests: <prefix>_<file stem>.<suite>.<test>,
# read from the program after each link (DiscoverTestsByFile.cmake).
set(RV_DISCOVER_TESTS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/DiscoverTestsByFile.cmake")
function(rv_discover_tests exe prefix)
  cmake_parse_arguments(RV "" "" "PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${exe}")
  add_custom_command(
    TARGET ${exe} POST_BUILD
    BYPRODUCTS "${base}_tests.cmake"
    COMMAND "${CMAKE_COMMAND}"
            -D "TEST_EXECUTABLE=$<TARGET_FILE:${exe}>"
            -D "TEST_PREFIX=${prefix}"
            -D "TEST_WORKING_DIR=${CMAKE_BINARY_DIR}"
            -D "TEST_PROPERTIES=${RV_PROPERTIES}"
            -D "CTEST_FILE=${base}_tests.cmake"
            -D "TEST_DISCOVERY_TIMEOUT=60"
            -P "${RV_DISCOVER_TESTS_SCRIPT}"
    VERBATIM)
  # Until the program is built, CTest lists one failing test in its place.
  file(WRITE "${base}_include.cmake"
       "if(EXISTS \"${base}_tests.cmake\")\n"
       "  include(\"${base}_tests.cmake\")\n"
       "else()\n"
       "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# One program, <name>_tests, of every tests/*.cpp of the folder: a program per
# folder links the folder's libraries once, not once per file.  A folder's
# CMakeLists.txt gives the program what some of its tests need (a compile
# definition, a dependency) through that target name.
function(rv_tests name)
  cmake_parse_arguments(RV "QT" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT tests)
    return()
  endif()
  set(exe ${name}_tests)
  add_executable(${exe} ${tests})
  rv_stamp_version(${exe})
  target_link_libraries(${exe} PRIVATE ${name} ${RV_DEPS} rv_testsupport
                        GTest::gtest GTest::gtest_main GTest::gmock)
  # GUI tests drive widgets with QTest's input simulation; their label
  # lets scripts/screenshots.sh find them.
  set(gui "")
  if(RV_QT)
    rv_use_qt(${exe})
    target_link_libraries(${exe} PRIVATE Qt6::Test)
    set(gui LABELS gui)
  endif()
  # Tests run where the compiler ran, so that a __FILE__ made relative
  # (ccache's base folder) still names the test's own folder.  CTest runs
  # each test in a process of its own, as when each file was a program.
  rv_discover_tests(${exe} ${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "RV_SOURCE_DIR=set:${RV_TREE_TOP}"
               ${gui})
endfunction()

# The libFuzzer programs of a library, built only when RV_FUZZ is on (the
# fuzz checks of scripts/checks configure a build of their own with it):
# one program per fuzz/*.cpp, named <library>_<stem>, linked with the
# library, the given DEPS and the shared test helpers.
function(rv_fuzzers name)
  if(NOT RV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(RV "" "" "DEPS" ${ARGN})
  file(GLOB fuzzers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp")
  foreach(src IN LISTS fuzzers)
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${name}_${stem} ${src})
    target_link_libraries(${name}_${stem} PRIVATE ${name} ${RV_DEPS} rv_testsupport)
    target_link_options(${name}_${stem} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()

# A Google Benchmark program from one source in bench/.
function(rv_benchmark name src)
  cmake_parse_arguments(RV "" "" "DEPS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${src})
  rv_stamp_version(${name})
  target_link_libraries(${name} PRIVATE ${RV_DEPS} benchmark::benchmark)
endfunction()

# Fails the configuration when a headless target reaches Qt Widgets (or
# PrintSupport) through any of its links, direct or transitive, private
# links of programs and shared libraries included.  The walk waits for the
# end of the top folder, so that it also follows targets made after the
# call.  README.md's layer table says which libraries are headless; the
# layer check keeps these calls in step with it.
function(rv_headless name)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL rv_check_headless [[${name}]])")
endfunction()

function(rv_check_headless name)
  set(pending ${name})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    # By name: Qt's imported targets are seen only in the folders that
    # found Qt, and the walk runs in the top folder.
    if(current MATCHES "^Qt6?::(Widgets|PrintSupport)$")
      message(FATAL_ERROR "${name} is headless but links ${current} (through ${seen})")
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    get_target_property(imported ${current} IMPORTED)
    get_target_property(type ${current} TYPE)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${current} LINK_LIBRARIES)
      if(own)
        list(APPEND links ${own})
      endif()
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link AND NOT link MATCHES "^\\$<" AND NOT link MATCHES "-NOTFOUND$")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
endfunction()
