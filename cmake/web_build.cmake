# The web build (scripts/build-web, with Debian's emscripten): the device, the program and the
# runner as WebAssembly. quorvel-sim.js runs under node on the host's files, as the native
# runner does; web/ holds the page, whose quorvel-web.js drives the same runner from a canvas.
# The libraries come from Debian's sources (scripts/build-web-deps, QUORVEL_WEB_PREFIX); the
# program's resources from a host build, which can run the generators that draw them.
set(QUORVEL_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Where scripts/build-web-deps installed zlib, libpng, libjpeg-turbo and FreeType for wasm")
list(PREPEND CMAKE_FIND_ROOT_PATH ${QUORVEL_WEB_PREFIX})
set(ZLIB_ROOT ${QUORVEL_WEB_PREFIX})
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
if(NOT JPEG_LIBRARIES MATCHES "^${QUORVEL_WEB_PREFIX}/" OR
   NOT FREETYPE_LIBRARIES MATCHES "^${QUORVEL_WEB_PREFIX}/")
  message(FATAL_ERROR "the wasm libraries are not those of ${QUORVEL_WEB_PREFIX}: "
                      "run scripts/build-web-deps")
endif()

set(QUORVEL_HOST_BUILD "${CMAKE_SOURCE_DIR}/build/default" CACHE PATH
    "A configured host build of this project, which makes the program's resources")
if(NOT EXISTS ${QUORVEL_HOST_BUILD}/CMakeCache.txt)
  message(FATAL_ERROR "QUORVEL_HOST_BUILD (${QUORVEL_HOST_BUILD}) is not a configured host build: "
                      "configure one first (cmake --preset default)")
endif()
# The font is read at run time from the path the native build names: under node from the
# host's files, in the page from the same path in its own file system.
file(STRINGS ${QUORVEL_HOST_BUILD}/CMakeCache.txt font REGEX "^QUORVEL_DEVICE_FONT:")
string(REGEX REPLACE "^[^=]*=" "" QUORVEL_DEVICE_FONT "${font}")

set(QUORVEL_GENERATED ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${QUORVEL_GENERATED})
set(QUORVEL_HOST_RES ${QUORVEL_HOST_BUILD}/generated/quorvel.res)
include(${CMAKE_CURRENT_LIST_DIR}/host_build_lock.cmake)
add_custom_target(quorvel_host_resources
  COMMAND ${QUORVEL_HOST_BUILD_LOCK} ${CMAKE_COMMAND} --build ${QUORVEL_HOST_BUILD} --target quorvel_res
  BYPRODUCTS ${QUORVEL_HOST_RES}
  COMMENT "The program's resources, from the host build"
  VERBATIM)
# The .res as bytes of a C++ array: wasm's assembler has no .incbin.
add_custom_command(
  OUTPUT ${QUORVEL_GENERATED}/embed_res.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${QUORVEL_HOST_RES} -DOUTPUT=${QUORVEL_GENERATED}/embed_res.cpp
          -DSYMBOL=quorvel_program_res -P ${CMAKE_SOURCE_DIR}/cmake/embed_bytes.cmake
  DEPENDS quorvel_host_resources ${QUORVEL_HOST_RES} ${CMAKE_SOURCE_DIR}/cmake/embed_bytes.cmake
  COMMENT "Embedding the program's resources"
  VERBATIM)
add_library(quorvel_program_resources STATIC ${QUORVEL_GENERATED}/embed_res.cpp)

# Emscripten's link runs tools on node that need Debian's node modules, whichever node comes
# first on PATH: a build started without scripts/build-web finds them too.
if(EXISTS /usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

# Threads everywhere: the device's threads are host threads, here Web Workers.
add_compile_options(-pthread)
add_link_options(-pthread)

file(GLOB_RECURSE QUORVEL_PROGRAM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
add_library(quorvel_program STATIC ${QUORVEL_PROGRAM_SOURCES})
target_include_directories(quorvel_program PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/platform)
target_compile_options(quorvel_program PRIVATE ${QUORVEL_WARNINGS} -fno-exceptions -fno-rtti)

file(GLOB_RECURSE QUORVEL_DEVICE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/*.cpp)
add_library(quorvel_device STATIC ${QUORVEL_DEVICE_SOURCES})
target_include_directories(quorvel_device PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src
  ${CMAKE_SOURCE_DIR}/src/platform)
# No huge-page pixel region: emscripten's munmap of part of a mapping keeps a lock, and the
# next mmap waits for it for good.
target_compile_definitions(quorvel_device PUBLIC PLATFORM_HOST_SIDE
  QUORVEL_DEVICE_FONT="${QUORVEL_DEVICE_FONT}" PRIVATE QUORVEL_PIXEL_REGION=0)
target_compile_options(quorvel_device PRIVATE ${QUORVEL_WARNINGS})
target_link_libraries(quorvel_device PUBLIC PNG::PNG JPEG::JPEG Freetype::Freetype ZLIB::ZLIB)
target_link_libraries(quorvel_program INTERFACE $<LINK_ONLY:quorvel_device>)

include(${CMAKE_SOURCE_DIR}/cmake/program_copies.cmake)

file(GLOB QUORVEL_RUNNER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/quorvel_sim/*.cpp)
list(FILTER QUORVEL_RUNNER_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(quorvel_runner STATIC ${QUORVEL_RUNNER_SOURCES})
target_compile_options(quorvel_runner PRIVATE ${QUORVEL_WARNINGS})
target_link_libraries(quorvel_runner PUBLIC quorvel_device)
# In batches, as natively (the top CMakeLists.txt), with the same sources alone.
set_target_properties(quorvel_device quorvel_runner PROPERTIES
  UNITY_BUILD ${QUORVEL_UNITY} UNITY_BUILD_BATCH_SIZE ${QUORVEL_UNITY_BATCH})
set_source_files_properties(${CMAKE_SOURCE_DIR}/sim/gdi/text_renderer.cpp
  ${CMAKE_SOURCE_DIR}/sim/resources/string_table_image.cpp
  ${CMAKE_SOURCE_DIR}/sim/window/dialog_class.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# What every runner links with, and why:
# - PROXY_TO_PTHREAD: main runs in a worker, so that it may block on the device's threads;
# - GLOBAL_BASE: wasm puts static data from address 1024, where the phone's low 64 KiB are
#   reserved (a pointer below 64 KiB is an atom, as a class name given by number is);
# - memory that grows: the device's surfaces and threads' stacks as the run needs them.
set(QUORVEL_WEB_LINK_OPTIONS -sPROXY_TO_PTHREAD -sGLOBAL_BASE=1048576 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864 -sMAXIMUM_MEMORY=1073741824 -sDEFAULT_PTHREAD_STACK_SIZE=1048576
  -sTOTAL_STACK=4194304 -sEXIT_RUNTIME=1 -Wno-pthreads-mem-growth)
set(QUORVEL_WEB_LINK_LIBRARIES quorvel_runner quorvel_program quorvel_program_copies quorvel_device
  quorvel_program_resources)

# quorvel-sim under node, on the host's files: the same command line as the native runner's.
add_library(quorvel_window_none STATIC
  ${CMAKE_SOURCE_DIR}/tools/quorvel_sim/without_window/phone_window.cpp
  ${CMAKE_SOURCE_DIR}/tools/quorvel_sim/window/session_recording.cpp)
# Clang sees that this PhoneWindow never uses the display it would connect to.
target_compile_options(quorvel_window_none PRIVATE ${QUORVEL_WARNINGS} -Wno-unused-private-field)
target_link_libraries(quorvel_window_none PUBLIC quorvel_runner)
add_executable(quorvel-sim ${CMAKE_SOURCE_DIR}/tools/quorvel_sim/main.cpp)
target_compile_options(quorvel-sim PRIVATE ${QUORVEL_WARNINGS})
target_link_options(quorvel-sim PRIVATE ${QUORVEL_WEB_LINK_OPTIONS} -sNODERAWFS=1
  -sENVIRONMENT=node,worker)
target_link_libraries(quorvel-sim PRIVATE quorvel_window_none ${QUORVEL_WEB_LINK_LIBRARIES})

if(EXISTS ${CMAKE_SOURCE_DIR}/web/CMakeLists.txt)
  add_subdirectory(${CMAKE_SOURCE_DIR}/web ${CMAKE_BINARY_DIR}/web)
endif()
