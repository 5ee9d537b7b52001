# The contact list: an import of 5,000 contacts from the loopback contact-list service, then
# bursts of 5,000 status changes as they arrive after a login; phase times and peak memory.
qx_benchmark(bench_contacts SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/contacts/ContactsBench.cpp
             DEPS qx_contacts qx_peer Qt6::Widgets)
