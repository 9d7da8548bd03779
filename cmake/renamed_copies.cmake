# quorvel_renamed_copies(LIBRARY target COUNT n PREFIX base DIRECTORY dir WHAT text
#                        [ENTRY name] ARCHIVES variable)
# Makes COUNT copies of the static LIBRARY, copy N with every global name it defines prefixed
# by BASE<N>_ (cmake/rename_program_copy.cmake; ENTRY names an entry of C linkage to rename
# too), as DIR/lib<LIBRARY>_copy<N>.a, and gives their paths in VARIABLE.
function(quorvel_renamed_copies)
  cmake_parse_arguments(ARG "" "LIBRARY;COUNT;PREFIX;DIRECTORY;WHAT;ENTRY;ARCHIVES" "" ${ARGN})
  set(entry "")
  if(ARG_ENTRY)
    set(entry -DENTRY=${ARG_ENTRY})
  endif()
  set(archives "")
  foreach(copy RANGE 1 ${ARG_COUNT})
    set(archive ${ARG_DIRECTORY}/lib${ARG_LIBRARY}_copy${copy}.a)
    if(EMSCRIPTEN)
      # objcopy cannot rename symbols in wasm objects: a renamer of our own does.
      find_package(Python3 REQUIRED COMPONENTS Interpreter)
      set(wasmEntry "")
      if(ARG_ENTRY)
        set(wasmEntry --entry ${ARG_ENTRY})
      endif()
      add_custom_command(
        OUTPUT ${archive}
        COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/rename_wasm_copy.py
                --prefix ${ARG_PREFIX}${copy}_ ${wasmEntry} --ranlib ${CMAKE_RANLIB}
                $<TARGET_FILE:${ARG_LIBRARY}> ${archive}
        DEPENDS ${ARG_LIBRARY} ${CMAKE_SOURCE_DIR}/cmake/rename_wasm_copy.py
        COMMENT "Renaming copy ${copy} of ${ARG_WHAT}"
        VERBATIM)
      list(APPEND archives ${archive})
      continue()
    endif()
    add_custom_command(
      OUTPUT ${archive}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJCOPY=${CMAKE_OBJCOPY}
              -DREADELF=${CMAKE_READELF} -DLIBRARY=$<TARGET_FILE:${ARG_LIBRARY}>
              -DPREFIX=${ARG_PREFIX}${copy}_ -DOUTPUT=${archive} ${entry}
              -P ${CMAKE_SOURCE_DIR}/cmake/rename_program_copy.cmake
      DEPENDS ${ARG_LIBRARY} ${CMAKE_SOURCE_DIR}/cmake/rename_program_copy.cmake
      COMMENT "Renaming copy ${copy} of ${ARG_WHAT}"
      VERBATIM)
    list(APPEND archives ${archive})
  endforeach()
  set(${ARG_ARCHIVES} ${archives} PARENT_SCOPE)
endfunction()
