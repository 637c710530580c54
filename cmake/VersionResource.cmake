# The version resource every shipped DLL carries: file and product version from the project's
# version, a description, the original file name and the project's copyright line, readable
# with GetFileVersionInfo/VerQueryValue (and Explorer's Details tab).
set(VANDREL_VENDOR "The Vandrel developers")
set(VANDREL_COPYRIGHT "Copyright (C) 2026 The Vandrel developers")

# vandrel_version_resource(TARGET DESCRIPTION text): adds the version resource to a DLL target;
# its original file name is the target's output name with .dll.
function(vandrel_version_resource target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(VERSION_FILE_NAME "${output_name}.dll")
  set(VERSION_INTERNAL_NAME "${output_name}")
  set(VERSION_DESCRIPTION "${ARG_DESCRIPTION}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/VersionResource.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()
