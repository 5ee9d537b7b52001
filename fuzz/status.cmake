# Readers of what other users and the add-ons server send for the status pictures: archives of
# graphical statuses and the XML of gift badges.
qx_fuzz_target(fuzz_status_archives ${CMAKE_CURRENT_SOURCE_DIR}/status/status_archives.cpp DEPS qx_status)
qx_fuzz_target(fuzz_gift_xml ${CMAKE_CURRENT_SOURCE_DIR}/status/gift_xml.cpp DEPS qx_status)
