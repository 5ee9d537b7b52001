# Readers of what the contact-list service answers, and of the extended statuses of the IM
# server that reach the contacts' live data.
qx_fuzz_target(fuzz_contacts_answers ${CMAKE_CURRENT_SOURCE_DIR}/contacts/contacts_answers.cpp DEPS qx_contacts)
qx_fuzz_target(fuzz_contacts_extended_statuses ${CMAKE_CURRENT_SOURCE_DIR}/contacts/extended_statuses.cpp DEPS qx_status)
qx_fuzz_target(fuzz_directory_answers ${CMAKE_CURRENT_SOURCE_DIR}/contacts/directory_answers.cpp DEPS qx_contacts)
# The whole merge of an imported list: a local list with pending changes rebuilt in a profile's
# store, then the service's answer merged into it as an import does.
qx_fuzz_target(fuzz_contacts_import_merge ${CMAKE_CURRENT_SOURCE_DIR}/contacts/import_merge.cpp DEPS qx_contacts Qt6::Widgets)
