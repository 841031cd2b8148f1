# The kit a group copies to its own machine to make releases without a compiler: the generic
# program, the release program for Windows (release.exe) and for Linux (release), the archive
# tool that packs a folder into the release's archive (xp3tool.exe, xp3tool), this game's
# values and stand-ins (defaults/), an example release file with its picture and icon, and a
# how-to in Chinese and English. The example is also the second release the tests make and use
# (second-release/).
set(KIT_DIR ${CMAKE_BINARY_DIR}/kit)
# The example names the stand-ins in ../defaults/ as the kit lays them out, so the build keeps a
# copy of it beside its own defaults/.
set(EXAMPLE_DIR ${CMAKE_BINARY_DIR}/example)
foreach(file release.json background.jpg program.ico)
  configure_file(${PROJECT_SOURCE_DIR}/kit/example/${file} ${EXAMPLE_DIR}/${file} COPYONLY)
endforeach()
add_custom_target(kit ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KIT_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KIT_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:generic_program> ${KIT_DIR}/generic-program.exe
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:release> ${KIT_DIR}/release.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${RELEASE_TOOL} ${KIT_DIR}/release
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:xp3tool> ${KIT_DIR}/xp3tool.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${XP3TOOL} ${KIT_DIR}/xp3tool
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${DEFAULTS_DIR} ${KIT_DIR}/defaults
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${EXAMPLE_DIR} ${KIT_DIR}/example
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/kit/HOWTO.txt -DTARGET=${KIT_DIR}/HOWTO.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
  DEPENDS generic_program release xp3tool host_tools this_game_defaults
  COMMENT "Gathering the release kit in ${KIT_DIR}")

file(READ ${EXAMPLE_DIR}/release.json example_json)
string(JSON SECOND_RELEASE_OUTPUT GET "${example_json}" output)
set(SECOND_RELEASE_DIR ${CMAKE_BINARY_DIR}/second-release)
release_of(second_release ${EXAMPLE_DIR}/release.json ${SECOND_RELEASE_DIR} ${SECOND_RELEASE_OUTPUT}
           ${EXAMPLE_DIR}/background.jpg ${EXAMPLE_DIR}/program.ico)

# A release that turns both options on, for the end-to-end tests: editions (the two stand-in game
# programs beside its release file) and keep_originals. Its release file names the stand-ins in
# ../defaults/, so the build keeps a copy of it beside its defaults/.
set(OPTIONS_RELEASE_DIR ${CMAKE_BINARY_DIR}/options-release)
set(OPTIONS_RELEASE_FILE ${CMAKE_BINARY_DIR}/options-release-sources/release.json)
configure_file(${PROJECT_SOURCE_DIR}/tests/e2e/options-release/release.json ${OPTIONS_RELEASE_FILE}
               COPYONLY)
release_of(options_release ${OPTIONS_RELEASE_FILE} ${OPTIONS_RELEASE_DIR} OptionsPatch.exe)
