# Helpers shared by every folder's CMakeLists.txt.
#
# Sources are globbed (CONFIGURE_DEPENDS) so that adding a file needs no edit here; every
# include is written from the repository root: #include "platform/foundation/Error.h".

# A fuzz build instruments every project library for coverage, so that libFuzzer is steered by
# what its inputs reach inside the parsers and not only inside each target's own file.
if(QX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QX_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++), or use scripts/qx fuzz")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# With QX_SHARED every project library is shared: about eighty test, benchmark and fuzz
# executables link the client, and linking it statically into each of them costs most of a
# clean build's time and disk. Executables find the libraries through the build tree's rpath,
# and CI builds them shared (.ci/run turns it on). Off by default: the installed client
# is then one executable with no libraries of its own to install beside it. A fuzz build keeps
# the libraries static either way, so that every fuzz binary carries its instrumented code alone.
option(QX_SHARED "Build the project's libraries as shared libraries" OFF)
if(QX_FUZZ)
  set(QX_SHARED OFF)
endif()
# add_library() without a type follows this too, so a folder that declares its own library
# builds it like every other one.
set(BUILD_SHARED_LIBS ${QX_SHARED})
if(QX_SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # A library rebuilt without a change to its headers leaves its users' links as they were.
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
  # A library names every library it uses (its DEPS): an undefined symbol fails its own link
  # instead of an executable's. The sanitizers' runtimes are linked into executables only.
  if(NOT QX_SANITIZE)
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:--no-undefined>")
  endif()
endif()

# The sources of the test executables and of the fuzz targets' replays are compiled without
# optimisation: they are more than half of a clean build's compile time (expanded assertions are
# slow to optimise) and only drive the code under test, which keeps the build's flags.
set(QX_TEST_COMPILE_OPTIONS -O0 CACHE STRING "Extra compile options of test and fuzz-replay sources")

# Where the client's plugins are built and installed, and the installed ones seen from its
# installed executables (fnd::plugins looks in both places).
include(GNUInstallDirs)
set(QX_PLUGIN_BUILD_DIR ${PROJECT_BINARY_DIR}/plugins)
set(QX_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/qx)
file(RELATIVE_PATH QX_PLUGIN_INSTALL_DIR_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${QX_PLUGIN_INSTALL_DIR})

function(qx_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

function(qx_glob_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# qx_library(name [STATIC] [DIR dir] [DEPS ...]): one library per folder, shared unless QX_SHARED
# is off. STATIC keeps it a static library whatever QX_SHARED says: for code that must have a
# copy in each executable (the test support, which carries GoogleTest's registry).
function(qx_library name)
  cmake_parse_arguments(A "STATIC" "DIR" "DEPS;EXCLUDE" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  qx_glob_sources(sources ${A_DIR})
  # Patterns match a path inside the project ("/tests/peer/demo/main.cpp"): the checkout's own
  # folder (a worktree named "demo") excludes nothing.
  foreach(pattern IN LISTS A_EXCLUDE)
    set(kept)
    foreach(source IN LISTS sources)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
      if(NOT "/${relative}" MATCHES "${pattern}")
        list(APPEND kept ${source})
      endif()
    endforeach()
    set(sources ${kept})
  endforeach()
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # Headers only so far: an interface target keeps dependents linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  if(A_STATIC)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# qx_plugin(name [DIR dir] DEPS ... USERS ...): code only some screens use, loaded at its first
# use through fnd::plugins (a Qt plugin). It links Qt alone (DEPS), never a project library; each
# of USERS, the libraries that load it, has it built with them.
function(qx_plugin name)
  cmake_parse_arguments(A "" "DIR" "DEPS;USERS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  qx_glob_sources(sources ${A_DIR})
  add_library(${name} MODULE ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${QX_PLUGIN_BUILD_DIR})
  install(TARGETS ${name} LIBRARY DESTINATION ${QX_PLUGIN_INSTALL_DIR})
  foreach(user IN LISTS A_USERS)
    add_dependencies(${user} ${name})
  endforeach()
endfunction()

# Sanitizer runs (-DQX_SANITIZE=ON): every test executable and fuzz replay carries its
# sanitizer options (tests/sanitizers/SanitizerOptions.cpp): stop at the first report of
# undefined behaviour, and read the suppression files of tests/sanitizers/, which name only library
# frames. The web engine's library deletes objects with a size that differs from the one it
# allocated them with; the sanitizer's runtime has no suppression by frame for that report, so
# only the executables whose tests load the web engine (qx_test(... WEB_ENGINE)) leave that
# one check off.
function(qx_sanitizer_options target web_engine)
  if(NOT QX_SANITIZE)
    return()
  endif()
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/sanitizers/SanitizerOptions.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/sanitizers/SanitizerOptions.cpp TARGET_DIRECTORY ${target}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_compile_definitions(${target} PRIVATE QX_SANITIZER_FILES="${PROJECT_SOURCE_DIR}/tests/sanitizers"
                             QX_SANITIZER_WEB_ENGINE=${web_engine})
endfunction()

# qx_test(name [DIR dir] [WEB_ENGINE] [TIMEOUT seconds] [SHARDS n] DEPS ...): one GoogleTest
# executable per folder, registered with CTest as one entry that runs all its tests in one
# process (or SHARDS entries "name.<i>of<n>", each running a share of them, for a binary whose
# run alone would keep one core busy long after the others are done). Starting a process maps
# and relocates Qt, which cost more CPU than most tests when each test had an entry of its own.
# TIMEOUT (default 300 s) bounds each test; the entry's bound is a generous multiple of it.
# One test or suite: GTEST_FILTER='Suite.Name' scripts/qx test -R name (see scripts/qx).
function(qx_test name)
  cmake_parse_arguments(A "WEB_ENGINE" "DIR;TIMEOUT;SHARDS" "DEPS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  qx_glob_sources(sources ${A_DIR})
  # A folder below with its own CMakeLists.txt makes its own test (tests/games/<game>).
  file(GLOB_RECURSE nested_lists CONFIGURE_DEPENDS ${A_DIR}/*/CMakeLists.txt)
  foreach(nested_list IN LISTS nested_lists)
    get_filename_component(nested ${nested_list} DIRECTORY)
    string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" nested "${nested}")
    list(FILTER sources EXCLUDE REGEX "^${nested}/")
  endforeach()
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE qx_testsupport ${A_DEPS})
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h
                         ${QX_TEST_COMPILE_OPTIONS})
  # Where a test keeps files checked in beside it (expected view outlines) and where it
  # writes what it produced for review.
  target_compile_definitions(${name} PRIVATE QX_TEST_SOURCE_DIR="${A_DIR}"
                             QX_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  if(A_WEB_ENGINE)
    qx_sanitizer_options(${name} 1)
  else()
    qx_sanitizer_options(${name} 0)
  endif()
  math(EXPR entry_timeout "${A_TIMEOUT} * 4")
  if(A_SHARDS EQUAL 1)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${entry_timeout} LABELS unit
                         ENVIRONMENT "QX_TEST_TIMEOUT=${A_TIMEOUT}")
    return()
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR shard "${index} + 1")
    set(entry ${name}.${shard}of${A_SHARDS})
    add_test(NAME ${entry} COMMAND ${name})
    # A sharded binary is one of the longest runs: its shards go first, so that a core is not
    # left alone with one at the end.
    set_tests_properties(${entry} PROPERTIES TIMEOUT ${entry_timeout} LABELS unit COST 1000
                         ENVIRONMENT "QX_TEST_TIMEOUT=${A_TIMEOUT};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# qx_benchmark(name sources... DEPS ...)
function(qx_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT QX_BENCH)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_DEPS})
endfunction()

# qx_fuzz_target(name source DEPS ...): with QX_FUZZ a libFuzzer binary (scripts/qx fuzz runs
# it); otherwise the same entry point linked to a small driver that replays the seed corpus and
# a bounded number of mutated inputs, run by CTest so every build exercises the parser.
function(qx_fuzz_target name source)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(QX_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_compile_options(${name} PRIVATE ${QX_TEST_COMPILE_OPTIONS})
    target_link_libraries(${name} PRIVATE qx_fuzzdriver)
    add_test(NAME fuzz.${name} COMMAND ${name} ${corpus})
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
    qx_sanitizer_options(${name} 0)
  endif()
endfunction()
