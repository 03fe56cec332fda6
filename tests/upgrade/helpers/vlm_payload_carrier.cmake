# The carrier holds the upgrade's payload, built as the upgrade program carries it.
if(WIN32)
  enable_language(RC)
endif()
include(${PROJECT_SOURCE_DIR}/cmake/Payload.cmake)
vlm_add_upgrade_payload(vlm_payload_carrier)
