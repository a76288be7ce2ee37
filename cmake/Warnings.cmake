# Compiler warnings and the optional sanitizer build, applied to every target.
# Options that only C++ knows go to C++ sources alone: GCC warns of each one it
# is handed for a C source (a test fixture is one).
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow=local $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)

# The vptr check alone may carry on after a report: it probes memory through a
# pipe, so a process that has run out of descriptors (the event sink's tests
# drive it there on purpose) gets a report for every object it has not met
# yet. UBSAN_OPTIONS=halt_on_error=1 (scripts/test) keeps a report fatal.
if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    -fsanitize-recover=vptr)
  add_link_options(-fsanitize=${SANITIZE})
endif()

# GCC's AddressSanitizer guards UBSan's own check records (a source location
# and a type per check) as if they were the program's globals: a red zone and
# a descriptor for each, which every start registers and the leak check scans.
# That was four fifths of the sanitized vantrel's 53 MB of data and nearly
# half of the CPU time of each of the thousands of starts the integration
# tests make (a JSON table of 354 starts: 68 CPU s with them, 40 without).
# So the GCC build leaves globals unguarded; heap, stack and use-after-free
# checks stay, UBSan's bounds check still covers indexing into global arrays,
# and the fuzz build (clang, which guards only the program's own globals)
# keeps them for the readers of outside input.
if(SANITIZE MATCHES "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=asan-globals=0)
endif()

# The sanitizer build checks behaviour, not speed: at -O1 the Asio/Beast units
# compile in half the time of -O2 and ASan still reports exactly; -g1 keeps the
# line tables its reports need.
if(SANITIZE)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
endif()

# Units whose -O1 buys the tests nothing compile at -Og in the sanitizer build,
# where the sanitizers report as exactly: the Boost.Asio/Beast coroutine units
# (about 40% less time: the relay session 32 s against 53 s; the event sink
# server 47 s against 63 s, the SSH tunnel 18 s against 23 s) and the test
# programs' own code (about 30% less). The rest gains nothing and stays at -O1.
function(vantrel_sanitizer_light_optimization target)
  if(SANITIZE)
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()

# The sanitized vantrel is started for nearly every case of the integration
# tests, and as a position-independent program nearly half of each start went to the
# dynamic loader applying 1.5 million relocations (UBSan's check records, ASan's
# global descriptors): linked at a fixed address it starts in two thirds of the
# CPU time. The code and its checks are the same.
function(vantrel_sanitizer_fast_start target)
  if(SANITIZE)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# The sanitizer build links some forty large programs (vantrel and the
# tests'): lld links vantrel in 5.4 CPU seconds where GNU ld takes 12.2 (gold
# 7.0). scripts/install-deps --tests installs it; without it, GNU ld links.
if(SANITIZE)
  find_program(VANTREL_LLD ld.lld)
  if(VANTREL_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# GCC takes a batched source for a header and then warns of coroutine frames
# holding file-local types, which is sound in a source of its own.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
