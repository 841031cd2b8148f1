# The program's libraries, for the main project and the fuzzing harnesses (tests/fuzz).
# Source lists are the folders: a file belongs to the build by where it lies.
set(PROGRAM_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
if(NOT TARGET release_format)
  add_subdirectory(${PROGRAM_ROOT}/format ${CMAKE_BINARY_DIR}/format)
endif()

# The program's logic, shared by every build.
file(GLOB PROGRAM_LOGIC_SOURCES CONFIGURE_DEPENDS
     ${PROGRAM_ROOT}/app/*.cpp ${PROGRAM_ROOT}/patch/*.cpp ${PROGRAM_ROOT}/payloads/*.cpp)
add_library(program_logic STATIC ${PROGRAM_LOGIC_SOURCES})
target_include_directories(program_logic PUBLIC ${PROGRAM_ROOT})
target_link_libraries(program_logic PUBLIC release_format)

# The platform layer's rooms (platform/<room>/) keep their Windows-free code in pure/: built for
# every machine and tested natively. The rest of each room calls Windows (cmake/windows.cmake).
file(GLOB PLATFORM_PURE_SOURCES CONFIGURE_DEPENDS ${PROGRAM_ROOT}/platform/*/pure/*.cpp)
add_library(platform_pure OBJECT ${PLATFORM_PURE_SOURCES})
target_include_directories(platform_pure PUBLIC ${PROGRAM_ROOT})
target_link_libraries(platform_pure PUBLIC release_format)
