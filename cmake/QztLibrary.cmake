# One static library per folder of src/, built from every .cpp in it and in its subsystem
# folders (src/io/midi, src/screens/editors, ...).
# A folder that holds no source yet becomes an interface library, so that
# the layers above can already name it.
function(qzt_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  if(sources)
    add_library(qzt_${name} STATIC ${sources})
    target_include_directories(qzt_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    foreach(dep ${ARGN})
      target_link_libraries(qzt_${name} PUBLIC qzt_${dep})
    endforeach()
    target_link_libraries(qzt_${name} PUBLIC Threads::Threads)
  else()
    add_library(qzt_${name} INTERFACE)
    target_include_directories(qzt_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    foreach(dep ${ARGN})
      target_link_libraries(qzt_${name} INTERFACE qzt_${dep})
    endforeach()
  endif()
endfunction()

# One test program per library, from every .cpp in tests/<name> and its subfolders. PCH_FROM
# names a test program compiled with the same flags whose precompiled header it shares. Each test
# of the libraries given OWN_NETWORK runs in a network namespace of its own
# (tests/in_own_network.sh): they use the Art-Net port, test veths and real peers, and so can
# run at the same time as each other.
function(qzt_tests name)
  cmake_parse_arguments(arg "OWN_NETWORK" "PCH_FROM" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE qzt_${name} GTest::gtest GTest::gmock GTest::gtest_main)
  qzt_test_build_options(test_${name} PCH_FROM ${arg_PCH_FROM})
  if(arg_OWN_NETWORK)
    qzt_test_own_network(test_${name})
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QZT_TEST_TOOLS=${CMAKE_BINARY_DIR}/bin")
  if(arg_OWN_NETWORK)
    qzt_test_realtime_lock(test_${name})
  endif()
endfunction()

# Test programs are compiled for a short build rather than for speed or a debugger: the
# code under test comes optimised from the libraries, and a failing check names its file and
# line without debug information. A sanitizer build keeps line tables for its reports.
# The headers nearly every test includes (GoogleTest and the standard library) are parsed
# once per test program, into its precompiled header. Extra headers (the shell's Qt) follow
# the target.
if(QZT_SANITIZE STREQUAL "")
  set(QZT_TEST_COMPILE_OPTIONS -Og -g0 CACHE STRING "Compiler options of the test programs")
else()
  set(QZT_TEST_COMPILE_OPTIONS -Og -g1 CACHE STRING "Compiler options of the test programs")
endif()
set(qzt_test_headers <gtest/gtest.h> <gmock/gmock.h> <algorithm> <atomic> <chrono>
  <condition_variable> <cstdint> <cstring> <filesystem> <fstream> <functional> <map> <memory>
  <mutex> <optional> <regex> <sstream> <string> <string_view> <thread> <vector>)
# qzt_test_build_options(TARGET [PCH_FROM OTHER] [HEADER...]); a header the compiler refuses
# (flags that differ from OTHER's) is a warning, not a silent full parse.
function(qzt_test_build_options target)
  cmake_parse_arguments(arg "" "PCH_FROM" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${QZT_TEST_COMPILE_OPTIONS} -Winvalid-pch)
  if(arg_PCH_FROM)
    target_precompile_headers(${target} REUSE_FROM ${arg_PCH_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${qzt_test_headers} ${arg_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# Every test of the target starts in a network namespace of its own.
function(qzt_test_own_network target)
  set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/in_own_network.sh)
endfunction()

# Tests that keep pace with a real peer in real time (a private JACK server, time code from
# libltc or a MIDI peer) miss their deadlines when other tests load the cores: the test's own
# thread stands in for the frame loop and is starved with them. They run alone, picked by
# their suite's name. Call it after gtest_discover_tests.
set(qzt_realtime_suites "Jack|Ltc|TimecodePeer|RemoteDevices|CueEditorPeer|CueEditorSlowSound")
function(qzt_test_realtime_lock target)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_realtime.cmake)
  file(WRITE ${file} "foreach(test IN LISTS ${target}_TESTS)
  if(test MATCHES \"^[^.]*(${qzt_realtime_suites})[^.]*\\\\.\")
    set_tests_properties(\"\${test}\" PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
