# The links the contact card finds in a contact's status description (text from other users).
qx_fuzz_target(fuzz_contact_card_links ${CMAKE_CURRENT_SOURCE_DIR}/contact_card/status_links.cpp DEPS qx_contacts)
