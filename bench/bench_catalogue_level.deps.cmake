target_link_libraries(${_name} PRIVATE tenvora_feature_property_catalogue tenvora_feature_property tenvora_data Qt6::Widgets PkgConfig::SQLITE3)
