# Fails when a source file includes a header of a layer it may not use (LayerRules.cmake), or
# when a folder's CMake files reach into the source folder of such a layer (include() of its
# scripts, its sources compiled here).
# Run: cmake -DSOURCE_ROOT=<root> -DFOLDERS="platform;..." -P CheckIncludeDirections.cmake
include("${CMAKE_CURRENT_LIST_DIR}/LayerRules.cmake")

set(wrong "")
# Adds to `wrong` when `file` of `folder` may not use `used`, as `how` it uses it.
function(check_use folder used file how)
  layer_refusal(${folder} ${used} reason)
  if(reason)
    file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
    set(wrong "${wrong}  ${shown} ${how} ${used}/: ${reason}\n" PARENT_SCOPE)
  endif()
endfunction()

foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE sources "${SOURCE_ROOT}/${folder}/*.h" "${SOURCE_ROOT}/${folder}/*.cpp"
       "${SOURCE_ROOT}/${folder}/*.c")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"[^/\"]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^/\"]+)/.*" "\\1" used "${line}")
      check_use(${folder} ${used} "${source}" includes)
    endforeach()
  endforeach()

  file(GLOB_RECURSE scripts "${SOURCE_ROOT}/${folder}/CMakeLists.txt" "${SOURCE_ROOT}/${folder}/*.cmake")
  foreach(script IN LISTS scripts)
    file(STRINGS "${script}" references REGEX "\\\${CMAKE_SOURCE_DIR}/[A-Za-z]+/")
    foreach(line IN LISTS references)
      string(REGEX MATCHALL "\\\${CMAKE_SOURCE_DIR}/[A-Za-z]+/" reached "${line}")
      foreach(reference IN LISTS reached)
        string(REGEX REPLACE ".*}/([A-Za-z]+)/" "\\1" used "${reference}")
        check_use(${folder} ${used} "${script}" "reaches into")
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "Uses against the layer order:\n${wrong}")
endif()
