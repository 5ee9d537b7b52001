# Readers of what the online archive answers to the export of stored chats.
qx_fuzz_target(fuzz_archive_export_answers ${CMAKE_CURRENT_SOURCE_DIR}/archive/export_answers.cpp DEPS qx_archive)
# The archive's last-messages answer through its parsing and the merge into a chat page.
qx_fuzz_target(fuzz_archive_last_messages ${CMAKE_CURRENT_SOURCE_DIR}/archive/last_messages.cpp DEPS qx_chats Qt6::Widgets)
# Every parse operation of the archive client and the last-conversations readers.
qx_fuzz_target(fuzz_archive_answers ${CMAKE_CURRENT_SOURCE_DIR}/archive/answers.cpp DEPS qx_recent)
