# The helper carries the upgrade program's pictures, so the window's tests see them load.
if(WIN32)
  enable_language(RC)
  target_sources(vlm_upgrade_form PRIVATE ${PROJECT_SOURCE_DIR}/src/programs/VlmUpd/art/artwork.rc)
endif()
