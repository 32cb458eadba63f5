target_link_libraries(${_name} PRIVATE tenvora_feature_lease tenvora_local_backend Qt6::Core)
