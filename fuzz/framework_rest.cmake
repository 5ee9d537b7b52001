# Text that arrives from outside and is read by the kit's string operations: escaped query and
# form values, numbers in push payloads and answers.
qx_fuzz_target(fuzz_string_operations ${CMAKE_CURRENT_SOURCE_DIR}/framework_rest/string_operations.cpp
               DEPS qx_framework)

# The master-id service's answer.
qx_fuzz_target(fuzz_master_id_answer ${CMAKE_CURRENT_SOURCE_DIR}/framework_rest/master_id_answer.cpp
               DEPS qx_framework)
