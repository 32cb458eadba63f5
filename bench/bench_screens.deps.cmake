# The whole application against the in-process stand-in, as the application tests drive it.
if(NOT TARGET tenvora_app_harness)
  find_package(GTest REQUIRED)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_BINARY_DIR}/bench/support)
endif()
target_link_libraries(${_name} PRIVATE tenvora_app_harness PkgConfig::SQLITE3 Qt6::Test)
