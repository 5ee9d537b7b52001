# What the e-disc service answers, through the answer parser of every request type.
qx_fuzz_target(fuzz_edisc_answers ${CMAKE_CURRENT_SOURCE_DIR}/edisc/answers.cpp DEPS qx_edisc)
# "drive:" texts from module URLs and message links, through the path's parser and text forms.
qx_fuzz_target(fuzz_edisc_path ${CMAKE_CURRENT_SOURCE_DIR}/edisc/path.cpp DEPS qx_edisc)
# What the video-stream service answers to an invite, through the reader of its stream description.
qx_fuzz_target(fuzz_edisc_invite_answer ${CMAKE_CURRENT_SOURCE_DIR}/edisc/invite_answer.cpp DEPS qx_edisc)
# Link queries, archived links, ticket events and the names an archived link must carry back.
qx_fuzz_target(fuzz_edisc_links_events ${CMAKE_CURRENT_SOURCE_DIR}/edisc/links_events.cpp DEPS qx_edisc)
