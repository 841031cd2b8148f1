# This game's release: app/release.json and the files it names. The build gathers them in
# build/<preset>/defaults/ (the release file, the picture and the icon from app/, and stand-ins of
# the archive and the game executable, of the real files' sizes) and makes the product from them
# with the release program, as a group makes any release (scripts/release). The release program
# also takes every key a group's release file leaves out from there.
set(THIS_GAME_RELEASE ${PROJECT_SOURCE_DIR}/app/release.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${THIS_GAME_RELEASE})
file(READ ${THIS_GAME_RELEASE} release_json)
foreach(key archive game_executable picture icon output)
  string(JSON value GET "${release_json}" ${key})
  string(TOUPPER "THIS_GAME_${key}" variable)
  set(${variable} "${value}")
endforeach()

set(DEFAULTS_DIR ${CMAKE_BINARY_DIR}/defaults)
file(MAKE_DIRECTORY ${DEFAULTS_DIR})
set(DEFAULT_RELEASE_FILE ${DEFAULTS_DIR}/release.json)
configure_file(${THIS_GAME_RELEASE} ${DEFAULT_RELEASE_FILE} COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/app/${THIS_GAME_PICTURE} ${DEFAULTS_DIR}/${THIS_GAME_PICTURE}
               COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/app/${THIS_GAME_ICON} ${DEFAULTS_DIR}/${THIS_GAME_ICON} COPYONLY)
set(ARCHIVE_STANDIN ${DEFAULTS_DIR}/${THIS_GAME_ARCHIVE})
set(GAME_EXECUTABLE_STANDIN ${DEFAULTS_DIR}/${THIS_GAME_GAME_EXECUTABLE})

# The build's own tools run on the build machine: a cross build makes its own copy of them.
include(ExternalProject)
set(HOST_TOOLS ${CMAKE_BINARY_DIR}/host-tools)
set(XP3TOOL ${HOST_TOOLS}/xp3/xp3tool)
set(RELEASE_TOOL ${HOST_TOOLS}/release)
ExternalProject_Add(host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/kit
  BINARY_DIR ${HOST_TOOLS}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target xp3tool release
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${XP3TOOL} ${RELEASE_TOOL})

# The stand-ins have the real files' sizes.
include(cmake/standin_sizes.cmake)
add_custom_command(OUTPUT ${ARCHIVE_STANDIN}
  COMMAND ${XP3TOOL} make-standin ${ARCHIVE_STANDIN} ${STANDIN_ARCHIVE_SIZE}
  # The tool's file as well as its target: the stand-in is made again when the tool changes.
  DEPENDS host_tools ${XP3TOOL}
  COMMENT "Making the stand-in patch archive")
# The real game is a 32-bit Windows program; so is its stand-in, whatever this build targets, and
# so are the stand-ins of the DLLs a release installs for it (tests/e2e/e2e.cmake).
set(GAME_MACHINE_CXX i686-w64-mingw32-g++-win32)
set(STANDIN_GAME_SOURCE ${PROJECT_SOURCE_DIR}/tools/standin_game/tarnwick.cpp)
add_custom_command(OUTPUT ${GAME_EXECUTABLE_STANDIN}
  COMMAND ${GAME_MACHINE_CXX} -Os -s -static -mwindows ${REPRODUCIBLE_LINK_OPTIONS}
          -finput-charset=UTF-8 -fexec-charset=GBK ${STANDIN_GAME_SOURCE}
          -o ${CMAKE_BINARY_DIR}/standin-game-unpadded.exe
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/pad_to_size.py
          ${CMAKE_BINARY_DIR}/standin-game-unpadded.exe ${GAME_EXECUTABLE_STANDIN}
          ${STANDIN_GAME_SIZE}
  DEPENDS ${STANDIN_GAME_SOURCE} ${PROJECT_SOURCE_DIR}/tools/pad_to_size.py
  COMMENT "Making the stand-in game executable")
add_custom_target(this_game_defaults DEPENDS ${ARCHIVE_STANDIN} ${GAME_EXECUTABLE_STANDIN})

# release_of(TARGET RELEASE_FILE OUTPUT_FOLDER OUTPUT_NAME [DEPENDS...] [WARNS KEY...]): the
# release a release file describes, made from the generic program with this game's values as the
# defaults; beside it, release-record.json holds every value that went into it and
# release-warnings.txt what the release program warned of. The tests hold each release to no
# warning, or to one for each KEY where the release is made to draw them.
function(release_of target release_file folder output)
  cmake_parse_arguments(PARSE_ARGV 4 release "" "" "WARNS")
  add_custom_command(OUTPUT ${folder}/${output} ${folder}/release-record.json
                            ${folder}/release-warnings.txt
    COMMAND ${CMAKE_COMMAND} -DTOOL=${RELEASE_TOOL} -DPROGRAM=$<TARGET_FILE:generic_program>
            -DDEFAULTS=${DEFAULTS_DIR} -DRECORD=${folder}/release-record.json
            -DRELEASE_FILE=${release_file} -DFOLDER=${folder}
            -DWARNINGS=${folder}/release-warnings.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/make_release.cmake
    # The tool's file as well as its target: a release is made again when the tool changes.
    DEPENDS generic_program host_tools ${RELEASE_TOOL} this_game_defaults ${release_file}
            ${release_UNPARSED_ARGUMENTS}
            ${PROJECT_SOURCE_DIR}/cmake/make_release.cmake
    COMMENT "Making the release ${folder}/${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${folder}/${output})
  list(JOIN release_WARNS "," warned_keys)
  set_property(GLOBAL APPEND PROPERTY BUILD_RELEASE_WARNINGS
               "${folder}/release-warnings.txt=${warned_keys}")
endfunction()
