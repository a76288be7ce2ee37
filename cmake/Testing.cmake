# Test helpers shared by every test folder.
find_package(GTest REQUIRED)

# The interpreter `python3` names here, resolved once. Where `python3` is a
# version manager's shim (a shell script that looks the version up), each start
# cost 0.6 s of processor time against 0.1 s, and the tests start the
# simulators and their own drivers thousands of times.
execute_process(
  COMMAND python3 -c "import sys; print(sys.executable)"
  OUTPUT_VARIABLE VANTREL_PYTHON
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE python_status)
if(NOT python_status EQUAL 0 OR VANTREL_PYTHON STREQUAL "")
  set(VANTREL_PYTHON python3)
endif()

# Each ctest entry's time limit. In a quiet CI run on 2 cores the longest
# integration file took 173 s as one entry; split, an entry holds a few tests.
# On a machine at load 30 to 80 with a busy loop on each of the 2 cores, a
# third of the cut-reply table took past 300 s (the whole file: 69 s alone),
# so the limit leaves room for that; a hang still ends the run.
set(VANTREL_GTEST_TIMEOUT 600)
set(VANTREL_PYTEST_TIMEOUT 600)

# vantrel_add_gtest(NAME [PRIVATE_NETWORK] SOURCES src... LIBS lib...): one
# GoogleTest binary, one ctest entry. A sanitized program takes longer to start
# than most cases take to run, so listing the cases one by one spent most of the
# test phase on program starts; a failing case is still named in the binary's
# output. PRIVATE_NETWORK runs it in a network of its own
# (tests/integration/private_network.py): for a binary whose peers are told a
# port found free before they bind it, or that needs a port where nothing
# listens, which on the machine's network other connections may take
# meanwhile. Where the system gives no such network, the entry is skipped.
function(vantrel_add_gtest name)
  cmake_parse_arguments(T "PRIVATE_NETWORK" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # libstdc++'s <regex> trips GCC 12's maybe-uninitialized analysis.
  target_compile_options(${name} PRIVATE -Wno-maybe-uninitialized)
  vantrel_sanitizer_light_optimization(${name})
  target_compile_definitions(${name} PRIVATE VANTREL_TEST_PYTHON="${VANTREL_PYTHON}")
  if(T_PRIVATE_NETWORK)
    add_test(NAME ${name}
      COMMAND ${VANTREL_PYTHON} ${PROJECT_SOURCE_DIR}/tests/integration/private_network.py
              $<TARGET_FILE:${name}> --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "VANTREL_REGISTRY_FILE=${VANTREL_STAGE_REGISTRY}"
    TIMEOUT ${VANTREL_GTEST_TIMEOUT})
endfunction()

# vantrel_gcc12_copy_false_positive(TARGET WARNING...): silences each named
# warning in one test program. GCC 12 inlines libstdc++'s copies (std::vector's
# range insert, std::string's assignment) into code that builds byte and text
# fixtures, and then reports a copy past the end of a buffer (array-bounds,
# stringop-overread) or one overlapping itself (restrict) that the copy never
# makes: a false positive of GCC 12's, at -O2 in some programs and at -O3 (a
# Release build) in more.
# Every other program keeps the warning.
function(vantrel_gcc12_copy_false_positive target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(warning IN LISTS ARGN)
      target_compile_options(${target} PRIVATE -Wno-${warning})
    endforeach()
  endif()
endfunction()

# vantrel_add_pytest(NAME TARGET [PART K/N] [SHARE K/N]): a Python unittest run
# by ctest (TARGET as `python3 -m unittest` takes it: a file, or module.Class),
# with the staged installation and the source tree in its environment. PART
# runs the K-th of N parts of the class's tests (tests/integration/run_part.py),
# SHARE keeps the K-th of N shares of its tables (tests/integration/shares.py).
function(vantrel_add_pytest name target)
  cmake_parse_arguments(T "" "PART;SHARE" "" ${ARGN})
  if(T_PART)
    add_test(NAME ${name}
      COMMAND ${VANTREL_PYTHON} run_part.py ${target} ${T_PART}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    add_test(NAME ${name}
      COMMAND ${VANTREL_PYTHON} -m unittest -v ${target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(environment
    "VANTREL_STAGE=${VANTREL_STAGE_REAL};VANTREL_REGISTRY_FILE=${VANTREL_STAGE_REGISTRY};VANTREL_SOURCE=${CMAKE_SOURCE_DIR};PYTHONDONTWRITEBYTECODE=1")
  if(T_SHARE)
    list(APPEND environment "VANTREL_SHARE=${T_SHARE}")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  # These run for seconds to tens of seconds, a unit test program for a few:
  # without timings of an earlier run (a fresh clone) `ctest -j` starts the
  # highest cost first, so the short ones fill the gaps instead of a long one
  # running alone at the end.
  set_tests_properties(${name} PROPERTIES COST 100 TIMEOUT ${VANTREL_PYTEST_TIMEOUT})
endfunction()
