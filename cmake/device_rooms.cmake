# The simulated device, one library a room of sim/ (a folder), each naming the rooms below it
# that it uses. A room's sources see only the headers of its own folder, of the rooms it names
# and of theirs (each folder is reached through a link in a folder of the room's own), so that
# an include that runs back up the floors, and with it a call, does not build. quorvel_device
# gathers the rooms into one archive, which is what everything else links: the link is as it
# was with one library.
set(QUORVEL_DEVICE_ROOMS_DIR ${CMAKE_BINARY_DIR}/device_rooms)
set(QUORVEL_DEVICE_ROOMS "")
# Rooms are small: batches of up to 16 sources a room compile the device in fewer batches, and
# with less work, than 8 did for the whole of it in one library.
set(QUORVEL_DEVICE_UNITY_BATCH 16)

# quorvel_device_room(ROOM [USES ROOM...] [LIBRARIES LIBRARY...])
function(quorvel_device_room room)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;LIBRARIES")
  set(root ${QUORVEL_DEVICE_ROOMS_DIR}/${room})
  if(NOT IS_SYMLINK ${root}/sim/${room})
    file(MAKE_DIRECTORY ${root}/sim)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/sim/${room} ${root}/sim/${room} SYMBOLIC)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/${room}/*.cpp)
  set(target quorvel_device_${room})
  if(sources)
    add_library(${target} OBJECT ${sources})
    set(scope PUBLIC)
    target_compile_options(${target} PRIVATE ${QUORVEL_WARNINGS})
    if(room IN_LIST QUORVEL_FUZZ_ROOMS)
      # Without the shared headers: clang takes no precompiled header made without it.
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
      set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    endif()
    target_precompile_headers(${target} REUSE_FROM quorvel_device_pch)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${QUORVEL_UNITY}
      UNITY_BUILD_BATCH_SIZE ${QUORVEL_DEVICE_UNITY_BATCH})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${root})
  list(TRANSFORM arg_USES PREPEND quorvel_device_)
  if(NOT room STREQUAL "platform")
    list(PREPEND arg_USES quorvel_device_platform)
  endif()
  target_link_libraries(${target} ${scope} ${arg_USES} ${arg_LIBRARIES})
  set(QUORVEL_DEVICE_ROOMS ${QUORVEL_DEVICE_ROOMS} ${target} PARENT_SCOPE)
endfunction()

# The standard headers most of the device's sources include, parsed once for the device, the
# runner, the window and quorvel-sim (CMAKE_DISABLE_PRECOMPILE_HEADERS=ON to do without); built
# on their own, so that every room can take them whatever it uses.
file(WRITE ${QUORVEL_GENERATED}/device_pch.cpp "")
add_library(quorvel_device_pch OBJECT ${QUORVEL_GENERATED}/device_pch.cpp)
target_compile_options(quorvel_device_pch PRIVATE ${QUORVEL_WARNINGS})
target_precompile_headers(quorvel_device_pch PRIVATE
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstdio> <cstring>
  <deque> <filesystem> <functional> <map> <memory> <mutex> <optional> <set> <span> <string>
  <string_view> <thread> <vector>)

# The rooms from the ground up; a room on a floor uses only rooms of the floors below. Every
# room has the platform's declarations (platform.h, sim/platform); the program's own headers
# are on the path, as the device's images of the program need them.
quorvel_device_room(platform LIBRARIES Threads::Threads)
target_include_directories(quorvel_device_platform INTERFACE src src/platform)
target_compile_definitions(quorvel_device_platform INTERFACE PLATFORM_HOST_SIDE
  QUORVEL_DEVICE_FONT="${QUORVEL_DEVICE_FONT}")
target_link_libraries(quorvel_device_pch PRIVATE quorvel_device_platform)
quorvel_device_room(text)
quorvel_device_room(gdi LIBRARIES PNG::PNG JPEG::JPEG Freetype::Freetype)
quorvel_device_room(files USES text)
quorvel_device_room(registry USES text)
quorvel_device_room(resources USES text)
quorvel_device_room(apps USES text)
quorvel_device_room(kernel USES registry resources text)
quorvel_device_room(device USES files gdi kernel registry text)
quorvel_device_room(hooks USES device kernel text)
quorvel_device_room(image USES device)
quorvel_device_room(window USES device gdi hooks text)
quorvel_device_room(input USES device hooks text window)
quorvel_device_room(screen USES device gdi window)
quorvel_device_room(shell USES device gdi registry resources screen text window)
quorvel_device_room(driver USES apps device gdi input kernel registry screen shell text window)
quorvel_device_room(api
  USES apps device gdi hooks input kernel registry resources screen shell text window)

# What is left over would be a folder of sim/ that is no room: it would not be built.
file(GLOB QUORVEL_DEVICE_FOLDERS LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/sim
  CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/*)
foreach(folder ${QUORVEL_DEVICE_FOLDERS})
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/sim/${folder} AND
     NOT quorvel_device_${folder} IN_LIST QUORVEL_DEVICE_ROOMS)
    message(FATAL_ERROR "sim/${folder} is no room of the device (cmake/device_rooms.cmake)")
  endif()
endforeach()

add_library(quorvel_device STATIC)
set_target_properties(quorvel_device PROPERTIES LINKER_LANGUAGE CXX)
target_include_directories(quorvel_device PUBLIC .)
target_link_libraries(quorvel_device PUBLIC ${QUORVEL_DEVICE_ROOMS})
target_precompile_headers(quorvel_device REUSE_FROM quorvel_device_pch)
