# Readers of message links: the texts of chat messages and their attachments, which come from
# other users and from the server.
qx_fuzz_target(fuzz_chats_links ${CMAKE_CURRENT_SOURCE_DIR}/chats/links.cpp DEPS qx_chats)
# Server events (JSON from the IM connection) run through the catalog's notification rules.
qx_fuzz_target(fuzz_notification_rules ${CMAKE_CURRENT_SOURCE_DIR}/chats/notification_rules.cpp DEPS qx_chats)
# E-disc links in chat texts, read by the link view that draws them.
qx_fuzz_target(fuzz_edisc_links ${CMAKE_CURRENT_SOURCE_DIR}/chats/edisc_links.cpp DEPS qx_chats Qt6::Widgets)
# Generic server events, as the IM connection hands them to a profile's session client: the
# client's parse and every consumer the context registers (server notifications and their
# states, invitations, e-disc tickets, notification rules, games of the contacts); the same
# bytes read as a system message and as a life push.
qx_fuzz_target(fuzz_server_events ${CMAKE_CURRENT_SOURCE_DIR}/chats/server_events.cpp DEPS qx_chats Qt6::Widgets)
