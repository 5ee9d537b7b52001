# Server notifications: a template answer of the template service and a generic event's data,
# taken in and completed through the template engine.
qx_fuzz_target(fuzz_server_notifications ${CMAKE_CURRENT_SOURCE_DIR}/servernotifications/templates.cpp
               DEPS qx_chats)
# The dictionary service's answer, read into the table template fields look labels up in.
qx_fuzz_target(fuzz_dictionary_answer ${CMAKE_CURRENT_SOURCE_DIR}/servernotifications/dictionary_answer.cpp
               DEPS qx_chats)
