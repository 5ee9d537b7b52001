# The chat store against raw SQLite on the same file layout: appending messages through the
# finders, unread counts, and a chat's messages in order with their authors.
qx_benchmark(bench_chats_store SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chats/BenchChatsStore.cpp
             DEPS qx_chats SQLite::SQLite3 Qt6::Widgets)

# Incoming texts through the messages controller against raw SQLite on both store files.
qx_benchmark(bench_chats_incoming SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chats/BenchChatsIncoming.cpp
             DEPS qx_chats SQLite::SQLite3 Qt6::Widgets)

# Queued messages moved from the root store into the chats, against raw SQLite on both files.
qx_benchmark(bench_chats_queue SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chats/BenchChatsQueue.cpp
             DEPS qx_chats SQLite::SQLite3 Qt6::Widgets)

# The conference picker's contact list (sort key and sections) over 5,000 contacts against
# sorting the same key texts with QCollator and one pass cutting the sections.
qx_benchmark(bench_conference_picker SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chats/BenchConferencePicker.cpp
             DEPS qx_chats SQLite::SQLite3 Qt6::Widgets)
