# The web-apps list answer read as toolbox entries, web-app links and web-app module URLs.
qx_fuzz_target(fuzz_webapps_answers ${CMAKE_CURRENT_SOURCE_DIR}/webapps/webapps_answers.cpp DEPS qx_shell)
