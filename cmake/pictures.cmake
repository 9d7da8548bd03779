# The program's four pictures: drawn by our own generator, which gives the same
# bytes on every run, and carried as the resource script's JPG resources
# 110 to 113. Included by resources.cmake.
add_executable(quorvel-make-pictures
  ${CMAKE_SOURCE_DIR}/tools/make_pictures/make_pictures.cpp
  ${CMAKE_SOURCE_DIR}/sim/gdi/jpeg_encoder.cpp
  ${CMAKE_SOURCE_DIR}/sim/gdi/surface.cpp
  ${CMAKE_SOURCE_DIR}/sim/gdi/pixel_memory.cpp
  ${CMAKE_SOURCE_DIR}/sim/gdi/text_renderer.cpp)
target_include_directories(quorvel-make-pictures PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(quorvel-make-pictures PRIVATE ${QUORVEL_WARNINGS})
target_link_libraries(quorvel-make-pictures PRIVATE JPEG::JPEG Freetype::Freetype)

set(QUORVEL_PICTURE_FILES
  ${QUORVEL_GENERATED}/banner.jpg   # 110
  ${QUORVEL_GENERATED}/promo1.jpg   # 111
  ${QUORVEL_GENERATED}/promo2.jpg   # 112
  ${QUORVEL_GENERATED}/promo3.jpg)  # 113
# The generator leaves files that already hold the right bytes untouched.
add_custom_command(
  OUTPUT ${QUORVEL_PICTURE_FILES}
  COMMAND quorvel-make-pictures ${QUORVEL_DEVICE_FONT} ${QUORVEL_GENERATED}
  DEPENDS quorvel-make-pictures ${QUORVEL_DEVICE_FONT}
  COMMENT "Drawing the program's pictures")

list(APPEND QUORVEL_RESOURCE_INPUTS ${QUORVEL_PICTURE_FILES})
