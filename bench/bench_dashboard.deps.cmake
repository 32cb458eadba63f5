# The ledger holder is made in a file of its own: the lease and property repositories' headers clash.
target_sources(${_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/BenchLedgerHolder.cpp)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/BenchLedgerHolder.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_link_libraries(${_name} PRIVATE tenvora_feature_finance tenvora_feature_reminders tenvora_feature_property
                                       tenvora_feature_lease Qt6::Widgets)
