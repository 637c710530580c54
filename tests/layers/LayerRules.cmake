# Which layer may use which, for the include and link checks beside this file. FOLDERS is the
# folder order of the top-level CMakeLists.txt (the README's layer list): a folder uses only the
# folders before it, and the lists below narrow that further.
cmake_minimum_required(VERSION 3.25)

# Folders that may use only the folders named, whatever comes before them in the order. The
# reference server is its own DLL: it shares the contract and the platform with the dialog and
# no dialog layer (its packet writer is its own, in server/packet).
set(layer_only_server platform protocol server)

# The public host declarations (include/) are the library's boundary: included by its own
# sources only. A host sees them through its own include path, as "Vandrel.h".
set(layer_users_of_include Vandrel)

set(layer_rank 0)
foreach(folder IN LISTS FOLDERS)
  set(layer_rank_of_${folder} ${layer_rank})
  math(EXPR layer_rank "${layer_rank} + 1")
endforeach()

# Sets `result` to why folder `user` may not use folder `used`, or to "" when it may. A used
# name that is no folder of the order (a system header's folder, a third-party library) is
# nobody's layer and is left alone, include/ aside.
function(layer_refusal user used result)
  set(reason "")
  if(used STREQUAL "include")
    if(NOT user IN_LIST layer_users_of_include)
      set(reason "include/ is the library's boundary (only ${layer_users_of_include}/ uses it)")
    endif()
  elseif(DEFINED layer_rank_of_${used} AND NOT used STREQUAL user)
    if(DEFINED layer_only_${user})
      if(NOT used IN_LIST layer_only_${user})
        string(REPLACE ";" "/, " allowed "${layer_only_${user}}")
        set(reason "${user}/ uses only ${allowed}/")
      endif()
    elseif(layer_rank_of_${used} GREATER layer_rank_of_${user})
      set(reason "a later layer")
    endif()
  endif()
  set(${result} "${reason}" PARENT_SCOPE)
endfunction()
