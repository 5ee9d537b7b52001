# Readers of what other users and the add-ons server send for the status pictures: archives of
# graphical statuses and the XML of gift badges.
qx_fuzz_target(fuzz_status_archives ${CMAKE_CURRENT_SOURCE_DIR}/status/status_archives.cpp DEPS qx_status)
qx_fuzz_target(fuzz_gift_xml ${CMAKE_CURRENT_SOURCE_DIR}/status/gift_xml.cpp DEPS qx_status)
# The avatar server's answers and the avatar database file as the disk gives it back.
qx_fuzz_target(fuzz_avatar_answer ${CMAKE_CURRENT_SOURCE_DIR}/status/avatar_answer.cpp DEPS qx_status)
qx_fuzz_target(fuzz_avatar_database ${CMAKE_CURRENT_SOURCE_DIR}/status/avatar_database.cpp DEPS qx_status)
