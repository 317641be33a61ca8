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

# One test program per library, from every .cpp in tests/<name> and its subfolders. The tests of the libraries
# given SERIAL never run at the same time as each other: they share the Art-Net port and the
# test network.
function(qzt_tests name)
  cmake_parse_arguments(arg "SERIAL" "" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE qzt_${name} GTest::gtest GTest::gmock GTest::gtest_main)
  set(lock "")
  if(arg_SERIAL)
    set(lock RESOURCE_LOCK network)
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QZT_TEST_TOOLS=${CMAKE_BINARY_DIR}/bin" ${lock})
endfunction()
