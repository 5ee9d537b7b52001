# Readers of the view layer's description files.
qx_fuzz_target(fuzz_settings_plist ${CMAKE_CURRENT_SOURCE_DIR}/ui/settings_plist.cpp DEPS qx_ui)
