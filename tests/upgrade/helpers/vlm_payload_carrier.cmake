# The carrier holds the upgrade's payload, built as the upgrade program carries it.
if(WIN32)
  enable_language(RC)
endif()
include(${PROJECT_SOURCE_DIR}/cmake/Payload.cmake)
vlm_add_upgrade_payload(vlm_payload_carrier)
# The tests compare entry 104 with the logon program once it is built.
if(TARGET Velmoran AND TARGET vlm_test_upgrade)
  target_compile_definitions(vlm_test_upgrade PRIVATE VLM_LOGON_PROGRAM_BUILT)
endif()
