# Readers of texts, acknowledgements, read receipts, typing, statuses, extended statuses, other
# instances and the contact-list version, and the rich-text options of a text.
qx_fuzz_target(fuzz_messages_bodies ${CMAKE_CURRENT_SOURCE_DIR}/protocol_messages/bodies.cpp DEPS qx_protocol)
qx_fuzz_target(fuzz_messages_rich_text ${CMAKE_CURRENT_SOURCE_DIR}/protocol_messages/rich_text.cpp DEPS qx_protocol)
