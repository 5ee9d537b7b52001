# The web-apps list answer read as toolbox entries, web-app links and web-app module URLs.
qx_fuzz_target(fuzz_webapps_answers ${CMAKE_CURRENT_SOURCE_DIR}/webapps/webapps_answers.cpp DEPS qx_shell)
# A page's bridge call read from its navigation, its parameters checked, its reply written.
qx_fuzz_target(fuzz_webapp_bridge_call ${CMAKE_CURRENT_SOURCE_DIR}/webapps/webapp_bridge_call.cpp DEPS qx_shell)
