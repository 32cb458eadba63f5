target_link_libraries(${_name} PRIVATE tenvora_feature_reminders tenvora_data Qt6::Core)
