# The Windows build (the windows preset, with cmake/mingw-w64.cmake), which runs on Wine:
# quorvel.exe (the program with the desktop layer of desktop/) and coredll.dll in the app folder,
# with the browser and the scenario driver of scripts/scenarios-on-wine beside them; the layer's
# check and the conformance cases; and the program library compiled against the Windows headers
# alone, for the Windows compile check and the no-allocation check.
set(CMAKE_CXX_FLAGS_RELEASE "-O1 -g0")
add_compile_options(${QUORVEL_WARNINGS})
# No runtime DLLs to carry into the Wine prefix.
add_link_options(-static)
# What the program and the layer are built with: the program's own rules.
set(QUORVEL_WINDOWS_PROGRAM_OPTIONS -fno-exceptions -fno-rtti)

set(QUORVEL_WINE_APP_DIR ${CMAKE_BINARY_DIR}/app CACHE PATH
    "Where quorvel.exe, coredll.dll, the browser and the scenario driver go")
set(QUORVEL_GENERATED ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${QUORVEL_GENERATED})

# The pictures and the icon are drawn by the project's host generators, which a cross build
# cannot run: the host build makes them and the program's .res, and this build takes them.
set(QUORVEL_HOST_BUILD "${CMAKE_SOURCE_DIR}/build/default" CACHE PATH
    "A configured host build of this project, which makes the program's resources")
if(NOT EXISTS ${QUORVEL_HOST_BUILD}/CMakeCache.txt)
  message(FATAL_ERROR "QUORVEL_HOST_BUILD (${QUORVEL_HOST_BUILD}) is not a configured host build: "
                      "configure one first (cmake --preset default)")
endif()
set(QUORVEL_HOST_GENERATED ${QUORVEL_HOST_BUILD}/generated)
include(${CMAKE_CURRENT_LIST_DIR}/host_build_lock.cmake)
add_custom_target(quorvel_host_resources
  COMMAND ${QUORVEL_HOST_BUILD_LOCK} ${CMAKE_COMMAND} --build ${QUORVEL_HOST_BUILD} --target quorvel_res
  BYPRODUCTS ${QUORVEL_HOST_GENERATED}/quorvel.res ${QUORVEL_HOST_GENERATED}/banner.jpg
  COMMENT "The program's resources, from the host build"
  VERBATIM)
quorvel_res_object(OUTPUT ${QUORVEL_GENERATED}/quorvel_res.o RES ${QUORVEL_HOST_GENERATED}/quorvel.res)
add_custom_target(quorvel_res_object DEPENDS ${QUORVEL_GENERATED}/quorvel_res.o)

# The program: its sources with the layer's answers in place of the desktop's
# (QUORVEL_DESKTOP_LAYER). Its objects go straight into quorvel.exe, whose entry they hold, and
# into libquorvel_program.a for the no-allocation check.
file(GLOB_RECURSE QUORVEL_PROGRAM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
add_library(quorvel_program_objects OBJECT ${QUORVEL_PROGRAM_SOURCES})
target_include_directories(quorvel_program_objects PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/platform)
target_compile_definitions(quorvel_program_objects PRIVATE UNICODE _UNICODE QUORVEL_DESKTOP_LAYER)
target_compile_options(quorvel_program_objects PRIVATE ${QUORVEL_WINDOWS_PROGRAM_OPTIONS})
add_library(quorvel_program STATIC $<TARGET_OBJECTS:quorvel_program_objects>)

# The same sources against the Windows headers alone, without the layer and without UNICODE,
# so that the seam never drifts into something only the device accepts.
add_library(quorvel_program_plain STATIC ${QUORVEL_PROGRAM_SOURCES})
target_include_directories(quorvel_program_plain PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/platform)
target_compile_options(quorvel_program_plain PRIVATE ${QUORVEL_WINDOWS_PROGRAM_OPTIONS})

add_subdirectory(desktop)
add_subdirectory(tests/wine)
add_subdirectory(tests/conformance)
