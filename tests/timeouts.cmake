# Every test ends. A test that waits on something that never comes (a tool
# reading the terminal, a process that never exits) fails after its TIMEOUT,
# by name, instead of holding the run forever.
#
# nv_default_test_timeouts(), called in a directory that adds tests, gives each
# of that directory's tests without a TIMEOUT of its own the default,
# NV_TEST_TIMEOUT seconds, at the end of the directory: tests added later in
# the file get it too. Tests that need longer set TIMEOUT themselves.
# nv_check_test_timeouts(), once at the end of the top directory, stops the
# configure when a directory adds tests without calling the first.
# gtest_discover_tests() makes its tests at ctest time, out of reach here: give
# it PROPERTIES TIMEOUT. The ctest test_timeouts checks that every test of the
# build tree, discovered ones included, has one.

set(NV_TEST_TIMEOUT 300 CACHE STRING "Seconds a test without a TIMEOUT of its own may take")

function(nv_default_test_timeouts)
  set_property(DIRECTORY PROPERTY NV_DEFAULT_TEST_TIMEOUTS ON)
  cmake_language(DEFER CALL _nv_apply_default_test_timeouts)
endfunction()

function(_nv_apply_default_test_timeouts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${NV_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()

function(_nv_check_test_timeouts_in dir)
  get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
  get_property(defaults DIRECTORY ${dir} PROPERTY NV_DEFAULT_TEST_TIMEOUTS)
  if(tests AND NOT defaults)
    message(FATAL_ERROR "${dir}/CMakeLists.txt adds tests (${tests}) without nv_default_test_timeouts(): "
                        "call it at the top of that file, so they get a TIMEOUT (tests/timeouts.cmake)")
  endif()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _nv_check_test_timeouts_in(${sub})
  endforeach()
endfunction()

function(nv_check_test_timeouts)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _nv_check_test_timeouts_in ${CMAKE_SOURCE_DIR})
endfunction()
