# Flags of the fuzz build (-DVANTREL_FUZZ=ON, clang): every library carries
# libFuzzer's coverage hooks, so the targets in fuzz/ see the branches of the
# readers they drive. Included before the libraries are defined.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "VANTREL_FUZZ needs clang: configure with CC=clang CXX=clang++ (scripts/fuzz does)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link)
# Boost 1.74's Asio recognises clang's coroutines only through the Coroutines
# TS header, which libstdc++ does not ship; clang 14 has the C++20 ones.
add_compile_definitions(BOOST_ASIO_HAS_CO_AWAIT=1 BOOST_ASIO_HAS_STD_COROUTINE=1)
# -Wshadow=local is the project's GCC spelling; clang knows only -Wshadow.
add_compile_options(-Wno-unknown-warning-option)
# clang 14 cannot place its function-type check in some coroutine frames (the
# SSH tunnel's connect fails to assemble with it); GCC's UBSan, which the tests
# run, has no such check either.
add_compile_options(-fno-sanitize=function)
