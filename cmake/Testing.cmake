# Test helpers shared by every test folder.
find_package(GTest REQUIRED)

# vantrel_add_gtest(NAME SOURCES src... LIBS lib...): one GoogleTest binary, one
# ctest entry. A sanitized program takes longer to start than most cases take
# to run, so listing the cases one by one spent most of the test phase on
# program starts; a failing case is still named in the binary's output.
function(vantrel_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # libstdc++'s <regex> trips GCC 12's maybe-uninitialized analysis.
  target_compile_options(${name} PRIVATE -Wno-maybe-uninitialized)
  vantrel_sanitizer_light_optimization(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "VANTREL_REGISTRY_FILE=${VANTREL_STAGE_REGISTRY}")
endfunction()

# vantrel_add_pytest(NAME FILE): a Python unittest file run by ctest, with the
# staged installation and the source tree in its environment.
function(vantrel_add_pytest name file)
  add_test(NAME ${name}
    COMMAND python3 -m unittest -v ${file}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "VANTREL_STAGE=${VANTREL_STAGE_REAL};VANTREL_REGISTRY_FILE=${VANTREL_STAGE_REGISTRY};VANTREL_SOURCE=${CMAKE_SOURCE_DIR};PYTHONDONTWRITEBYTECODE=1")
  # These files run for tens of seconds, a unit test case for a fraction of
  # one: without timings of an earlier run (a fresh clone) `ctest -j` starts
  # the highest cost first, so the short cases fill the gaps instead of a
  # long file running alone at the end.
  set_tests_properties(${name} PROPERTIES COST 100)
endfunction()
