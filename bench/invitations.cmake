# The invitations list filing the same list event of 200 invitations again and again, as the
# server's list events repeat them, with the look-ups the screens make between events.
qx_benchmark(bench_invitations_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/invitations/BenchInvitationsList.cpp
             DEPS qx_invitations)
