# Refactoring of chat texts (which come from other users) into pieces, emoticons and lines.
qx_fuzz_target(fuzz_emoticons_refactoring ${CMAKE_CURRENT_SOURCE_DIR}/emoticons/refactoring.cpp DEPS qx_emoticons)
