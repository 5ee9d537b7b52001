# Readers of what the configuration service and the account-settings resource answer.
qx_fuzz_target(fuzz_configuration_answers ${CMAKE_CURRENT_SOURCE_DIR}/accounts/configuration_answers.cpp DEPS qx_accounts)
# The catalog JSON (downloaded "web_default.json" or the bundled default) applied to the root store.
qx_fuzz_target(fuzz_catalog_json ${CMAKE_CURRENT_SOURCE_DIR}/accounts/catalog_json.cpp DEPS qx_accounts)
