# Readers of what the configuration service and the account-settings resource answer.
qx_fuzz_target(fuzz_configuration_answers ${CMAKE_CURRENT_SOURCE_DIR}/accounts/configuration_answers.cpp DEPS qx_accounts)
