target_link_libraries(${_name} PRIVATE tenvora_local_backend Qt6::Widgets)
target_compile_definitions(${_name} PRIVATE TENVORA_APP_PATH="$<TARGET_FILE:tenvora>")
add_dependencies(${_name} tenvora)
