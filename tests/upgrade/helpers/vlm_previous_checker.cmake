# The checker's entry file with an older file version.
target_sources(vlm_previous_checker PRIVATE ${PROJECT_SOURCE_DIR}/src/programs/VelmoranCk/main.cpp)
vlm_program_version(vlm_previous_checker 1.1.0.0)
if(WIN32)
  target_link_options(vlm_previous_checker PRIVATE -mwindows)
endif()
