# The program's resource script, compiled by llvm-rc into a .res and linked into
# every host executable that runs the program, where the device reads it.
find_file(QUORVEL_DEVICE_FONT DejaVuSans.ttf
  PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF /usr/share/fonts
  REQUIRED NO_DEFAULT_PATH)

set(QUORVEL_GENERATED ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${QUORVEL_GENERATED})

# Icon images, made by our own generator so the build can remake them byte for byte.
add_executable(quorvel-make-icons tools/make_icons/make_icons.cpp)
target_compile_options(quorvel-make-icons PRIVATE ${QUORVEL_WARNINGS})
add_custom_command(
  OUTPUT ${QUORVEL_GENERATED}/quorvel.ico
  COMMAND quorvel-make-icons ${QUORVEL_GENERATED}/quorvel.ico
  DEPENDS quorvel-make-icons
  COMMENT "Generating the program icon")

set(QUORVEL_RESOURCE_INPUTS ${QUORVEL_GENERATED}/quorvel.ico)
include(${CMAKE_SOURCE_DIR}/cmake/pictures.cmake OPTIONAL)

set(QUORVEL_RES ${QUORVEL_GENERATED}/quorvel.res)
quorvel_compile_rc(OUTPUT ${QUORVEL_RES} SCRIPT ${CMAKE_SOURCE_DIR}/src/resources/quorvel.rc
  INCLUDE ${QUORVEL_GENERATED} ${CMAKE_SOURCE_DIR}/src/resources DEPENDS ${QUORVEL_RESOURCE_INPUTS})
add_custom_target(quorvel_res DEPENDS ${QUORVEL_RES})

set(QUORVEL_RES_SYMBOL quorvel_program_res)
configure_file(${CMAKE_SOURCE_DIR}/cmake/embed_res.S.in ${QUORVEL_GENERATED}/embed_res.S @ONLY)
set_source_files_properties(${QUORVEL_GENERATED}/embed_res.S PROPERTIES OBJECT_DEPENDS ${QUORVEL_RES})
add_library(quorvel_program_resources STATIC ${QUORVEL_GENERATED}/embed_res.S)
add_dependencies(quorvel_program_resources quorvel_res)
target_include_directories(quorvel_program_resources PUBLIC ${CMAKE_SOURCE_DIR})
