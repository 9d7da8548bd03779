# The Windows and the web builds each ask the host build for the program's resources, and the
# test command runs them beside other steps that use the host build's tools: one build at a
# time in the host's tree, since two ninjas in one tree write its logs at once.
find_program(QUORVEL_FLOCK flock NO_CMAKE_FIND_ROOT_PATH)
if(QUORVEL_FLOCK)
  set(QUORVEL_HOST_BUILD_LOCK ${QUORVEL_FLOCK} ${QUORVEL_HOST_BUILD}/.quorvel-build-lock)
else()
  set(QUORVEL_HOST_BUILD_LOCK "")
endif()
