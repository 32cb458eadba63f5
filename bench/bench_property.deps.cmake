target_link_libraries(${_name} PRIVATE tenvora_feature_property tenvora_data tenvora_local_backend Qt6::Core)
