# The program library again as renamed copies, so that the device has several images of the
# program in one host executable, each a WinMain with globals of its own: every copy that
# starts runs on an image no earlier copy used. libquorvel_program.a itself stays as it is
# (image 0, the names host code calls); the Windows build has no copies.
set(QUORVEL_PROGRAM_COPIES 3)

set(QUORVEL_PROGRAM_COPY_ARCHIVES "")
set(QUORVEL_COPY_DECLARATIONS "")
set(entries "")
foreach(copy RANGE 1 ${QUORVEL_PROGRAM_COPIES})
  set(prefix quorvel_copy${copy}_)
  set(archive ${CMAKE_BINARY_DIR}/libquorvel_program_copy${copy}.a)
  add_custom_command(
    OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJCOPY=${CMAKE_OBJCOPY}
            -DREADELF=${CMAKE_READELF} -DLIBRARY=$<TARGET_FILE:quorvel_program>
            -DPREFIX=${prefix} -DOUTPUT=${archive}
            -P ${CMAKE_SOURCE_DIR}/cmake/rename_program_copy.cmake
    DEPENDS quorvel_program ${CMAKE_SOURCE_DIR}/cmake/rename_program_copy.cmake
    COMMENT "Renaming copy ${copy} of the program library"
    VERBATIM)
  list(APPEND QUORVEL_PROGRAM_COPY_ARCHIVES ${archive})
  string(APPEND QUORVEL_COPY_DECLARATIONS
         "int ${prefix}WinMain(HINSTANCE, HINSTANCE, LPWSTR, int);\n")
  list(APPEND entries "&${prefix}WinMain")
endforeach()
list(JOIN entries ", " QUORVEL_COPY_ENTRIES)
add_custom_target(quorvel_program_copy_archives DEPENDS ${QUORVEL_PROGRAM_COPY_ARCHIVES})

# The copies' entries, and the archives after them, before the device they call.
configure_file(${CMAKE_SOURCE_DIR}/cmake/program_copies.cpp.in
               ${QUORVEL_GENERATED}/program_copies.cpp @ONLY)
add_library(quorvel_program_copies STATIC ${QUORVEL_GENERATED}/program_copies.cpp)
add_dependencies(quorvel_program_copies quorvel_program_copy_archives)
target_compile_options(quorvel_program_copies PRIVATE ${QUORVEL_WARNINGS})
target_link_libraries(quorvel_program_copies PUBLIC ${QUORVEL_PROGRAM_COPY_ARCHIVES} quorvel_device)
