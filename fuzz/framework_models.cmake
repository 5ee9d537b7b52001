# Parsers of the JSON-backed models, the schema validator, dates and the theme manager.
qx_fuzz_target(fuzz_json_schema_validator
               ${CMAKE_CURRENT_SOURCE_DIR}/framework_models/json_schema_validator.cpp
               DEPS qx_framework)
qx_fuzz_target(fuzz_server_date ${CMAKE_CURRENT_SOURCE_DIR}/framework_models/server_date.cpp
               DEPS qx_framework)
qx_fuzz_target(fuzz_theme_color ${CMAKE_CURRENT_SOURCE_DIR}/framework_models/theme_color.cpp
               DEPS qx_framework)
