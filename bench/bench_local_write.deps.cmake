target_link_libraries(${_name} PRIVATE tenvora_data Qt6::Core)
