target_link_libraries(${_name} PRIVATE tenvora_feature_property Qt6::Core)
