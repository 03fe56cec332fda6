# The files that ship (the programs and the hook library) are stripped once linked; their
# debug information goes to "<file>.debug" in bin/.debug/ of the build folder, and the
# stripped file names it (.gnu_debuglink), where a debugger looks for it, so a crash can
# still be read. The upgrade's payload and the installers carry the stripped files.
#
# The sanitizer build keeps everything in place: its reports read the symbols.
include_guard(GLOBAL)

if(VLM_SANITIZE)
  set(VLM_STRIP_SHIPPED OFF CACHE INTERNAL "")
else()
  set(VLM_STRIP_SHIPPED ON CACHE INTERNAL "")
endif()
if(VLM_STRIP_SHIPPED AND (NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP))
  message(FATAL_ERROR "objcopy and strip of the target's binutils are needed to strip the shipped programs")
endif()

function(vlm_strip_shipped target)
  if(NOT VLM_STRIP_SHIPPED)
    return()
  endif()
  set(file $<TARGET_FILE:${target}>)
  set(debug_dir $<TARGET_FILE_DIR:${target}>/.debug)
  set(debug ${debug_dir}/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${debug_dir}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${file} ${debug}
    COMMAND ${CMAKE_STRIP} --strip-all --remove-section=.comment ${file}
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${debug} ${file}
    COMMENT "Stripping ${target}, debug information in .debug/"
    VERBATIM)
endfunction()
