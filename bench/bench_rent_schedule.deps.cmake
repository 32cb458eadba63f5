target_link_libraries(${_name} PRIVATE tenvora_feature_reminders Qt6::Core)
