# Resource scripts, compiled by llvm-rc into the standard .res format: for the device, which reads
# the .res, and for Windows, where windres turns it into an object to link.
find_program(LLVM_RC NAMES llvm-rc llvm-rc-14 llvm-rc-15 REQUIRED)

# quorvel_compile_rc(OUTPUT file.res SCRIPT file.rc [INCLUDE dir...] [DEPENDS file...])
function(quorvel_compile_rc)
  cmake_parse_arguments(PARSE_ARGV 0 rc "" "OUTPUT;SCRIPT" "INCLUDE;DEPENDS")
  set(includes "")
  foreach(folder IN LISTS rc_INCLUDE)
    list(APPEND includes /I ${folder})
  endforeach()
  get_filename_component(name ${rc_SCRIPT} NAME)
  add_custom_command(
    OUTPUT ${rc_OUTPUT}
    # No preprocessor: the scripts use plain numbers, and no C compiler is needed for them.
    # "--" ends the options: llvm-rc takes an absolute input path that begins with "/c" for
    # its /C option otherwise.
    COMMAND ${LLVM_RC} /nologo /no-preprocess ${includes} /FO ${rc_OUTPUT} -- ${rc_SCRIPT}
    DEPENDS ${rc_SCRIPT} ${rc_DEPENDS}
    COMMENT "Compiling the resource script ${name}"
    VERBATIM)
endfunction()

# quorvel_res_object(OUTPUT file.o RES file.res): the .res as a COFF object for a Windows link.
function(quorvel_res_object)
  cmake_parse_arguments(PARSE_ARGV 0 res "" "OUTPUT;RES" "")
  add_custom_command(
    OUTPUT ${res_OUTPUT}
    COMMAND ${CMAKE_RC_COMPILER} -i ${res_RES} -O coff -o ${res_OUTPUT}
    DEPENDS ${res_RES}
    VERBATIM)
endfunction()
