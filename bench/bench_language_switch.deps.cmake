target_link_libraries(${_name} PRIVATE tenvora_feature_reminders_page tenvora_feature_auth_pages Qt6::Widgets)
