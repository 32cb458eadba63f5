target_link_libraries(${_name} PRIVATE tenvora_feature_reports Qt6::Gui)
