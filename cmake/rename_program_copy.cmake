# Makes one renamed copy of the program library: every symbol the library defines gets
# PREFIX, and the entry WinMain becomes the plain name ${PREFIX}WinMain. Symbols the library
# only references (the platform operations, the C and C++ runtime) keep their names, so the
# copy links against the same device and runtime and has globals of its own. A library whose
# entry is another function, of C linkage, names it in ENTRY (it becomes ${PREFIX}${ENTRY}).
#
#   cmake -DNM=... -DOBJCOPY=... -DREADELF=... -DLIBRARY=in.a -DPREFIX=p_ -DOUTPUT=out.a
#         [-DENTRY=name] -P rename_program_copy.cmake
foreach(variable NM OBJCOPY READELF LIBRARY PREFIX OUTPUT)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "rename_program_copy: ${variable} is not set")
  endif()
endforeach()

# The names of the defined global and weak symbols (nm -P: "name type value size"; member
# headers end with a colon).
function(defined_symbols library out)
  execute_process(COMMAND ${NM} -P -g --defined-only ${library}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "rename_program_copy: ${NM} failed on ${library}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES ":$")
      continue()
    endif()
    string(REGEX MATCH "^[^ ]+" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The signatures of the COMDAT groups. The linker keeps one group of each signature for the
# whole executable, and a signature can be a local symbol that nm -g does not list (the
# C5/D5 names of inline constructors and destructors): left alone, every copy would share
# the first copy's group and call into code whose symbols it discarded.
function(group_signatures library out)
  execute_process(COMMAND ${READELF} -gW ${library}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "rename_program_copy: ${READELF} failed on ${library}")
  endif()
  string(REGEX MATCHALL "COMDAT group section \\[ *[0-9]+\\] `[^']*' \\[[^]\n]+\\]" groups
         "${listing}")
  set(names "")
  foreach(group IN LISTS groups)
    string(REGEX REPLACE ".* \\[([^]]+)\\]$" "\\1" name "${group}")
    list(APPEND names "${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

defined_symbols(${LIBRARY} symbols)
group_signatures(${LIBRARY} signatures)
if(NOT symbols)
  message(FATAL_ERROR "rename_program_copy: ${LIBRARY} defines no symbols")
endif()

set(names ${symbols} ${signatures})
list(REMOVE_DUPLICATES names)
set(map "")
set(entries 0)
foreach(name IN LISTS names)
  # WinMain in the global namespace, whatever its parameter types mangle to.
  if(DEFINED ENTRY AND name STREQUAL ENTRY)
    string(APPEND map "${name} ${PREFIX}${name}\n")
    math(EXPR entries "${entries} + 1")
  elseif(NOT DEFINED ENTRY AND name MATCHES "^_Z7WinMain")
    string(APPEND map "${name} ${PREFIX}WinMain\n")
    math(EXPR entries "${entries} + 1")
  else()
    string(APPEND map "${name} ${PREFIX}${name}\n")
  endif()
endforeach()
if(NOT entries EQUAL 1)
  message(FATAL_ERROR "rename_program_copy: ${LIBRARY} defines ${entries} entries, not one")
endif()

set(mapFile "${OUTPUT}.symbols")
file(WRITE ${mapFile} "${map}")
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${OBJCOPY} --redefine-syms=${mapFile} ${LIBRARY} ${OUTPUT}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "rename_program_copy: ${OBJCOPY} failed on ${LIBRARY}")
endif()

# Nothing of the copy may keep a name of the original, or two copies would share it.
defined_symbols(${OUTPUT} renamed)
group_signatures(${OUTPUT} renamedSignatures)
foreach(name IN LISTS renamed renamedSignatures)
  string(FIND "${name}" "${PREFIX}" at)
  if(NOT at EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "rename_program_copy: ${name} kept its name in ${OUTPUT}")
  endif()
endforeach()
