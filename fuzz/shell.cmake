# Module URLs (from callers, notifications, saved states and outside links) applied to a module.
qx_fuzz_target(fuzz_module_urls ${CMAKE_CURRENT_SOURCE_DIR}/shell/module_urls.cpp DEPS qx_shell)
# Notification message templates filled from event dictionaries.
qx_fuzz_target(fuzz_placeholders ${CMAKE_CURRENT_SOURCE_DIR}/shell/placeholders.cpp DEPS qx_framework)
