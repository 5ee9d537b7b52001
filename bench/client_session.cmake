# The desktop client offscreen against the demo server at scale (5,000 contacts, 100,000 texts):
# first screen, sign-in to the contact list against a plain SQLite-to-list-view baseline,
# resident memory and idle CPU on the list and on a chat of 10,000 texts.
qx_benchmark(bench_client_session SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/client_session/BenchClientSession.cpp
             DEPS qx_app_support qx_peer SQLite::SQLite3 Qt6::Widgets)
