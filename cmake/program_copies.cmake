# The program library again as renamed copies, so that the device has several images of the
# program in one host executable, each a WinMain with globals of its own: every copy that
# starts runs on an image no earlier copy used. libquorvel_program.a itself stays as it is
# (image 0, the names host code calls); the Windows build has no copies.
set(QUORVEL_PROGRAM_COPIES 3)

include(${CMAKE_SOURCE_DIR}/cmake/renamed_copies.cmake)
quorvel_renamed_copies(LIBRARY quorvel_program COUNT ${QUORVEL_PROGRAM_COPIES} PREFIX quorvel_copy
  DIRECTORY ${CMAKE_BINARY_DIR} WHAT "the program library" ARCHIVES QUORVEL_PROGRAM_COPY_ARCHIVES)
set(QUORVEL_COPY_DECLARATIONS "")
set(entries "")
foreach(copy RANGE 1 ${QUORVEL_PROGRAM_COPIES})
  string(APPEND QUORVEL_COPY_DECLARATIONS
         "int quorvel_copy${copy}_WinMain(HINSTANCE, HINSTANCE, LPWSTR, int);\n")
  list(APPEND entries "&quorvel_copy${copy}_WinMain")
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
