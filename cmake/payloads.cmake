# The two files that installation writes: the translation group's patch archive and game
# executable (PATCH_ARCHIVE, GAME_EXECUTABLE), or, when they are not given, stand-ins of the real
# files' sizes made here. Either way the bytes embedded are also left in build/<preset>/payloads,
# under the names they are installed as.

# The names the payloads are installed under, for the program (generated/payload_names.h) and the
# scripts that read that header.
set(ARCHIVE_FILE_NAME patch.xp3)
set(GAME_EXECUTABLE_FILE_NAME Tarnwick.exe)
configure_file(${PROJECT_SOURCE_DIR}/cmake/payload_names.h.in
               ${CMAKE_BINARY_DIR}/generated/payload_names.h @ONLY)

set(PATCH_ARCHIVE "" CACHE FILEPATH
    "The patch archive installed as ${ARCHIVE_FILE_NAME} (empty: a stand-in made by the build)")
set(GAME_EXECUTABLE "" CACHE FILEPATH
    "The game executable installed as ${GAME_EXECUTABLE_FILE_NAME} (empty: a stand-in made by the build)")
set(FORUM_ADDRESS "https://forum.example.org" CACHE STRING
    "The translation group's forum: http:// or https:// and a host name only")

include(cmake/forum_address.cmake)
check_forum_address("${FORUM_ADDRESS}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/forum_address.h.in
               ${CMAKE_BINARY_DIR}/generated/forum_address.h @ONLY)

# The archive tool runs on the build machine: in a cross build it is built for it separately.
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(XP3TOOL ${CMAKE_BINARY_DIR}/host-tools/xp3tool)
  ExternalProject_Add(host_xp3tool
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/xp3
    BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DXP3_BUILD_TESTS=OFF -DCMAKE_CXX_COMPILER=g++
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target xp3tool
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${XP3TOOL})
  set(XP3TOOL_TARGET host_xp3tool)
else()
  set(XP3TOOL $<TARGET_FILE:xp3tool>)
  set(XP3TOOL_TARGET xp3tool)
endif()

# The stand-ins have the real files' sizes.
include(cmake/standin_sizes.cmake)

include(cmake/payload_limit.cmake)
set(ARCHIVE_SIZE ${STANDIN_ARCHIVE_SIZE})
set(GAME_SIZE ${STANDIN_GAME_SIZE})
if(PATCH_ARCHIVE AND EXISTS "${PATCH_ARCHIVE}")
  file(SIZE "${PATCH_ARCHIVE}" ARCHIVE_SIZE)
endif()
if(GAME_EXECUTABLE AND EXISTS "${GAME_EXECUTABLE}")
  file(SIZE "${GAME_EXECUTABLE}" GAME_SIZE)
endif()
check_payload_size(${ARCHIVE_SIZE} ${GAME_SIZE})
# A payload replaced after configuring is measured again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PATCH_ARCHIVE} ${GAME_EXECUTABLE})

set(PAYLOAD_DIR ${CMAKE_BINARY_DIR}/payloads)
file(MAKE_DIRECTORY ${PAYLOAD_DIR})
set(ARCHIVE_PAYLOAD ${PAYLOAD_DIR}/${ARCHIVE_FILE_NAME})
set(GAME_EXECUTABLE_PAYLOAD ${PAYLOAD_DIR}/${GAME_EXECUTABLE_FILE_NAME})
set(GAME_EXECUTABLE_CHECK ${PROJECT_SOURCE_DIR}/tools/check_game_executable.py)

if(PATCH_ARCHIVE)
  if(NOT EXISTS "${PATCH_ARCHIVE}")
    message(FATAL_ERROR "PATCH_ARCHIVE: ${PATCH_ARCHIVE} does not exist")
  endif()
  add_custom_command(OUTPUT ${ARCHIVE_PAYLOAD}
    COMMAND ${XP3TOOL} check ${PATCH_ARCHIVE}
    COMMAND ${CMAKE_COMMAND} -E copy ${PATCH_ARCHIVE} ${ARCHIVE_PAYLOAD}
    DEPENDS ${PATCH_ARCHIVE} ${XP3TOOL_TARGET}
    COMMENT "Checking and taking the patch archive ${PATCH_ARCHIVE}")
else()
  add_custom_command(OUTPUT ${ARCHIVE_PAYLOAD}
    COMMAND ${XP3TOOL} make-standin ${ARCHIVE_PAYLOAD} ${STANDIN_ARCHIVE_SIZE}
    COMMAND ${XP3TOOL} check ${ARCHIVE_PAYLOAD}
    DEPENDS ${XP3TOOL_TARGET}
    COMMENT "Making the stand-in patch archive")
endif()

if(GAME_EXECUTABLE)
  if(NOT EXISTS "${GAME_EXECUTABLE}")
    message(FATAL_ERROR "GAME_EXECUTABLE: ${GAME_EXECUTABLE} does not exist")
  endif()
  add_custom_command(OUTPUT ${GAME_EXECUTABLE_PAYLOAD}
    COMMAND ${Python3_EXECUTABLE} ${GAME_EXECUTABLE_CHECK} ${GAME_EXECUTABLE}
    COMMAND ${CMAKE_COMMAND} -E copy ${GAME_EXECUTABLE} ${GAME_EXECUTABLE_PAYLOAD}
    DEPENDS ${GAME_EXECUTABLE} ${GAME_EXECUTABLE_CHECK}
    COMMENT "Checking and taking the game executable ${GAME_EXECUTABLE}")
else()
  # The real game is a 32-bit Windows program; so is its stand-in, whatever this build targets.
  set(STANDIN_GAME_SOURCE ${PROJECT_SOURCE_DIR}/tools/standin_game/tarnwick.cpp)
  add_custom_command(OUTPUT ${GAME_EXECUTABLE_PAYLOAD}
    COMMAND i686-w64-mingw32-g++-win32 -Os -s -static -mwindows ${REPRODUCIBLE_LINK_OPTIONS}
            -finput-charset=UTF-8 -fexec-charset=GBK ${STANDIN_GAME_SOURCE}
            -o ${PAYLOAD_DIR}/standin-game.exe
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/pad_to_size.py
            ${PAYLOAD_DIR}/standin-game.exe ${GAME_EXECUTABLE_PAYLOAD} ${STANDIN_GAME_SIZE}
    COMMAND ${Python3_EXECUTABLE} ${GAME_EXECUTABLE_CHECK} ${GAME_EXECUTABLE_PAYLOAD}
    DEPENDS ${STANDIN_GAME_SOURCE} ${PROJECT_SOURCE_DIR}/tools/pad_to_size.py
            ${GAME_EXECUTABLE_CHECK}
    COMMENT "Making the stand-in game executable")
endif()

embed_record(program_logic ArchiveRecord ${ARCHIVE_PAYLOAD})
embed_record(program_logic GameExecutableRecord ${GAME_EXECUTABLE_PAYLOAD})
target_include_directories(program_logic PUBLIC ${CMAKE_BINARY_DIR}/generated)
