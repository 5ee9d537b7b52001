# What the e-disc service answers: the ticket body, the entry metadata header and the session
# cookies, read as the manager reads them.
qx_fuzz_target(fuzz_edisc_answers ${CMAKE_CURRENT_SOURCE_DIR}/edisc/answers.cpp DEPS qx_edisc)
