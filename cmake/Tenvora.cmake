# Unity batches already share the headers among few translation units per target, where a ~170 MB
# precompiled header per target costs more than it saves; it pays off in file-by-file builds.
if(TENVORA_UNITY)
  set(_pch_default OFF)
else()
  set(_pch_default ON)
endif()
option(TENVORA_PCH "Precompile the common heavy headers per target" ${_pch_default})

# The shared header list is compiled once per target (flags differ between targets, so one
# precompiled header cannot be reused across them).
function(tenvora_precompile target)
  if(TENVORA_PCH)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/common.h)
  endif()
endfunction()

# add_subdirectory for each listed folder that has a CMakeLists.txt
function(tenvora_add_folders)
  foreach(_dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${_dir}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${_dir} ${CMAKE_BINARY_DIR}/${_dir})
    endif()
  endforeach()
endfunction()

# tenvora_library(<name> SOURCES ... DEPS ...): target tenvora_<name>, sources of this folder,
# public include root at the repository top so includes read "core/foundation/Result.h".
function(tenvora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  endif()
  add_library(tenvora_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tenvora_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(tenvora_${name} PUBLIC ${ARG_DEPS})
  tenvora_precompile(tenvora_${name})
endfunction()

# tenvora_test(<area> SOURCES ... DEPS ...): one test executable per area, registered with CTest.
function(tenvora_test area)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_executable(test_${area} ${ARG_SOURCES})
  target_link_libraries(test_${area} PRIVATE tenvora_test_support ${ARG_DEPS})
  target_compile_definitions(test_${area} PRIVATE TENVORA_PCH_GTEST)
  tenvora_precompile(test_${area})
  gtest_discover_tests(test_${area}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120
    DISCOVERY_TIMEOUT 60)
endfunction()

# Files whose file-local names (anonymous-namespace constants and helpers) repeat a sibling's
# compile on their own in a unity build.
function(tenvora_unity_alone)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
