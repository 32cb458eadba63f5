target_link_libraries(${_name} PRIVATE tenvora_feature_finance tenvora_feature_reminders tenvora_feature_property Qt6::Widgets)
