# Fails when a target links a target of a layer its own folder may not use (LayerRules.cmake).
# LINKS is the file this tree's configuration wrote: one line per link between the project's
# targets, "user-folder user-target used-folder used-target".
# Run: cmake -DLINKS=<file> -DFOLDERS="platform;..." -P CheckLinkDirections.cmake
include("${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake")

file(STRINGS "${LINKS}" links)
if(NOT links)
  message(FATAL_ERROR "${LINKS} names no link: the configuration found no target")
endif()
set(wrong "")
foreach(link IN LISTS links)
  string(REPLACE " " ";" parts "${link}")
  list(GET parts 0 user_folder)
  list(GET parts 1 user)
  list(GET parts 2 used_folder)
  list(GET parts 3 used)
  layer_refusal(${user_folder} ${used_folder} reason)
  if(reason)
    string(APPEND wrong "  ${user} (${user_folder}/) links ${used} (${used_folder}/): ${reason}\n")
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "Links against the layer order:\n${wrong}")
endif()
