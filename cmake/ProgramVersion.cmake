# File versions of the product's programs: a version resource on Windows, the same fixed
# block in an ELF section (".vlmver") elsewhere. The product version is the package's.

# "a.b.c.d" (missing parts are 0) as "a,b,c,d" in `out`; each part 0 to 65535.
function(vlm_version_commas version out)
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts count)
  if(count GREATER 4)
    message(FATAL_ERROR "Version ${version}: more than four parts")
  endif()
  while(count LESS 4)
    list(APPEND parts 0)
    math(EXPR count "${count} + 1")
  endwhile()
  foreach(part IN LISTS parts)
    if(NOT part MATCHES "^[0-9]+$" OR part GREATER 65535)
      message(FATAL_ERROR "Version ${version}: ${part} is no part of 0 to 65535")
    endif()
  endforeach()
  string(REPLACE ";" "," commas "${parts}")
  set(${out} "${commas}" PARENT_SCOPE)
endfunction()

# The native build also links each program's version resource into a bare Windows program,
# windows/<name>.exe in the build folder, when mingw-w64 is installed: the tests of the
# portable reader then read what the Windows tools lay out, within this build.
if(NOT WIN32)
  find_program(VLM_MINGW_WINDRES x86_64-w64-mingw32-windres)
  find_program(VLM_MINGW_GCC NAMES x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-gcc)
  if(VLM_MINGW_WINDRES AND VLM_MINGW_GCC)
    set(VLM_WINDOWS_VERSION_PROGRAMS ${CMAKE_BINARY_DIR}/windows CACHE INTERNAL "")
  else()
    set(VLM_WINDOWS_VERSION_PROGRAMS "" CACHE INTERNAL "")
  endif()
endif()

function(vlm_windows_version_program target rc)
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.res.o)
  set(program ${VLM_WINDOWS_VERSION_PROGRAMS}/${target}.exe)
  add_custom_command(OUTPUT ${program}
    COMMAND ${VLM_MINGW_WINDRES} -O coff -i ${rc} -o ${resource}
    COMMAND ${VLM_MINGW_GCC} -o ${program} ${PROJECT_SOURCE_DIR}/cmake/windows_version_program.c ${resource}
    DEPENDS ${rc} ${PROJECT_SOURCE_DIR}/cmake/windows_version_program.c
    COMMENT "Windows program with the version resource of ${target}"
    VERBATIM)
  add_custom_target(${target}_windows_version DEPENDS ${program})
  add_dependencies(${target} ${target}_windows_version)
endfunction()

function(vlm_program_version target version)
  set(VLM_VERSION_TARGET ${target})
  vlm_version_commas("${version}" VLM_FILE_VERSION_COMMAS)
  string(REPLACE "," "." VLM_FILE_VERSION "${VLM_FILE_VERSION_COMMAS}")
  vlm_version_commas("${PROJECT_VERSION}" VLM_PRODUCT_VERSION_COMMAS)
  string(REPLACE "," "." VLM_PRODUCT_VERSION "${VLM_PRODUCT_VERSION_COMMAS}")
  if(WIN32)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/program_version.rc.in ${generated} @ONLY)
  else()
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/program_version.cpp.in ${generated} @ONLY)
    if(VLM_WINDOWS_VERSION_PROGRAMS)
      set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
      configure_file(${PROJECT_SOURCE_DIR}/cmake/program_version.rc.in ${rc} @ONLY)
      vlm_windows_version_program(${target} ${rc})
    endif()
  endif()
  target_sources(${target} PRIVATE ${generated})
endfunction()
