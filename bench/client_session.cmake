# The desktop client offscreen against the demo server (a child process) at scale (5,000 contacts, 100,000 texts):
# first screen, sign-in to the contact list against a plain SQLite-to-list-view baseline,
# resident memory and idle CPU on the list and on a chat of 10,000 texts.
qx_benchmark(bench_client_session SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/client_session/BenchClientSession.cpp
             DEPS qx_app_support qx_peer SQLite::SQLite3 Qt6::Widgets)
# The demo server runs as a child process, so that memory and CPU are the client's alone.
if(TARGET bench_client_session)
  target_compile_definitions(bench_client_session PRIVATE QX_DEMO_SERVER="$<TARGET_FILE:qx-demo-server>")
  add_dependencies(bench_client_session qx-demo-server)
endif()
