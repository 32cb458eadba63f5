# Flags of the fuzz configuration (TENVORA_FUZZ=ON): every library gets libFuzzer's coverage hooks and the
# address and undefined-behaviour checks; only the targets in fuzz/ link the fuzzer's main.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TENVORA_FUZZ needs clang (configure with CC=clang CXX=clang++; scripts/fuzz does)")
endif()
set(TENVORA_BUILD_TESTS OFF CACHE BOOL "Build the tests" FORCE)
# clang 14 cannot assemble coroutines with the function-type check ("difference across sections").
add_compile_options(-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
                    -fno-sanitize=function -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
