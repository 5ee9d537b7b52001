# The contact list screen at 5,000 contacts against plain Qt views over the same names: opening
# and rendering, the search pass, and a burst of status changes with the re-sort.
qx_benchmark(bench_contact_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/ContactListBench.cpp
             DEPS qx_contacts qx_peer Qt6::Widgets)
