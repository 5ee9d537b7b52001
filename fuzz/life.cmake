# What the life-feed service answers and what the IM server pushes about it.
qx_fuzz_target(fuzz_life_answers ${CMAKE_CURRENT_SOURCE_DIR}/life/answers.cpp DEPS qx_life)
