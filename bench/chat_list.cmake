# A chat of 10,000 messages opened at its first unread row and scrolled end to end in the
# message table, against a word-wrapping QListView over the same texts.
qx_benchmark(bench_chat_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chat_list/BenchChatList.cpp
             DEPS qx_chats SQLite::SQLite3 Qt6::Widgets)

# 2,000 texts arriving one by one into the chat page on screen: the last 500 against the first
# 500, and the whole burst against the store alone.
qx_benchmark(bench_chat_burst SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chat_list/BenchChatBurst.cpp
             DEPS qx_chats SQLite::SQLite3 Qt6::Widgets)
