# Readers of the view layer's description files.
qx_fuzz_target(fuzz_settings_plist ${CMAKE_CURRENT_SOURCE_DIR}/ui/settings_plist.cpp DEPS qx_ui)
# Web addresses in texts from other users (chat lines, status descriptions), against a
# reference pattern.
qx_fuzz_target(fuzz_link_addresses ${CMAKE_CURRENT_SOURCE_DIR}/ui/link_addresses.cpp DEPS qx_ui)
