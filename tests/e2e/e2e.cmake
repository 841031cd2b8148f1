# End-to-end tests: a driver program starts a real release (the product, or the second release the
# build makes) under Wine on a fresh virtual desktop, uses it as a player would and checks its
# windows as the player sees them and the game directory's files it leaves (tests/e2e/run-scenario).
# What it expects of the release comes from the record the release program wrote beside it.
set(E2E_DIR ${PROJECT_SOURCE_DIR}/tests/e2e)

add_executable(e2e_driver WIN32
  ${E2E_DIR}/driver.cpp ${E2E_DIR}/app_process.cpp ${E2E_DIR}/browser_stand_in.cpp
  ${E2E_DIR}/check_log.cpp ${E2E_DIR}/click_to_write.cpp ${E2E_DIR}/game_files.cpp ${E2E_DIR}/input.cpp
  ${E2E_DIR}/large_install.cpp ${E2E_DIR}/patch_scenarios.cpp ${E2E_DIR}/planted_dlls.cpp
  ${E2E_DIR}/probe_link.cpp ${E2E_DIR}/release_record.cpp ${E2E_DIR}/responsiveness.cpp
  ${E2E_DIR}/screenshot.cpp ${E2E_DIR}/startup.cpp ${E2E_DIR}/ui_checks.cpp
  ${E2E_DIR}/windows_query.cpp)
# The listed scenarios come from the build (generated/). The record is read with nlohmann-json,
# Debian's copy, through a folder that holds only it: /usr/include itself would put the build
# machine's C library before MinGW's.
set(E2E_NLOHMANN_INCLUDE ${CMAKE_BINARY_DIR}/e2e-nlohmann-include)
file(MAKE_DIRECTORY ${E2E_NLOHMANN_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${E2E_NLOHMANN_INCLUDE}/nlohmann SYMBOLIC)
target_include_directories(e2e_driver PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_include_directories(e2e_driver SYSTEM PRIVATE ${E2E_NLOHMANN_INCLUDE})
# C++20 for designated initializers: every row of the scenario tables names its fields.
set_target_properties(e2e_driver PROPERTIES CXX_STANDARD 20)
target_link_libraries(e2e_driver PRIVATE test_program_runtime)

# Loaded into the app by the driver's hook; the driver looks its procedure up by plain name.
add_library(e2e_probe SHARED ${E2E_DIR}/probe.cpp)
set_target_properties(e2e_probe PROPERTIES PREFIX "")
target_include_directories(e2e_probe PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(e2e_probe PRIVATE test_program_runtime)
target_link_options(e2e_probe PRIVATE -Wl,--kill-at)

# Planted in game folders under the names of system DLLs: notes that it was loaded.
add_library(e2e_marker SHARED ${E2E_DIR}/marker_dll.cpp)
set_target_properties(e2e_marker PROPERTIES PREFIX "")
target_link_libraries(e2e_marker PRIVATE test_program_runtime)


# Plays a running game that holds a file open.
add_executable(hold_file WIN32 ${E2E_DIR}/hold_file.cpp)
target_link_libraries(hold_file PRIVATE test_program_runtime)

# The game itself, running from its folder: the stand-in game program, built for the tests' arch.
add_executable(standin_game WIN32 ${PROJECT_SOURCE_DIR}/tools/standin_game/tarnwick.cpp)
target_link_libraries(standin_game PRIVATE test_program_runtime)

# The releases of many files, for the scenarios of further files and folders: this game's stand-in
# archive and game executable (named in ../defaults/, beside the folder the build gathers them
# in), two DLLs, one beside the game and one in the plugin
# folder the game has, a font in a folder of its own that stays on removal, and a readme under a
# Chinese name in another. tests/e2e/files-release/release.json keeps originals; a copy without
# keep_originals, under another output name, shows what removal leaves where no record says which
# folders installation made. The build gathers both release files and the files they name in one
# folder; the DLLs are of the game's machine, whatever this build targets, as the kit requires.
set(FILES_RELEASE_SOURCES ${CMAKE_BINARY_DIR}/files-release-sources)
set(FILES_RELEASE_FILE ${E2E_DIR}/files-release/release.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FILES_RELEASE_FILE})
configure_file(${FILES_RELEASE_FILE} ${FILES_RELEASE_SOURCES}/release.json COPYONLY)
file(READ ${FILES_RELEASE_FILE} files_json)
string(JSON FILES_RELEASE_OUTPUT GET "${files_json}" output)
set(PLAIN_FILES_RELEASE_OUTPUT Plain${FILES_RELEASE_OUTPUT})
string(JSON plain_json REMOVE "${files_json}" keep_originals)
string(JSON plain_json SET "${plain_json}" output "\"${PLAIN_FILES_RELEASE_OUTPUT}\"")
file(CONFIGURE OUTPUT ${FILES_RELEASE_SOURCES}/plain.json CONTENT "${plain_json}\n" @ONLY)
set(FILES_RELEASE_INPUTS)
foreach(dll version.dll textrender.tpm)
  add_custom_command(OUTPUT ${FILES_RELEASE_SOURCES}/${dll}
    COMMAND ${GAME_MACHINE_CXX} -Os -s -static -shared ${REPRODUCIBLE_LINK_OPTIONS}
            -DSTANDIN_NAME=\"${dll}\" ${E2E_DIR}/standin_dll.cpp -o ${FILES_RELEASE_SOURCES}/${dll}
    DEPENDS ${E2E_DIR}/standin_dll.cpp
    COMMENT "Making the stand-in DLL ${dll}"
    VERBATIM)
  list(APPEND FILES_RELEASE_INPUTS ${FILES_RELEASE_SOURCES}/${dll})
endforeach()
file(CONFIGURE OUTPUT ${FILES_RELEASE_SOURCES}/patchfont.ttf
     CONTENT "A stand-in for the patch's font: the program installs any bytes.\n")
file(CONFIGURE OUTPUT ${FILES_RELEASE_SOURCES}/说明.txt
     CONTENT "本汉化补丁的说明：安装时写入游戏目录的 readme 文件夹，卸载时删除。\n")
list(APPEND FILES_RELEASE_INPUTS ${FILES_RELEASE_SOURCES}/patchfont.ttf
     ${FILES_RELEASE_SOURCES}/说明.txt)
# One target makes the DLLs, before either release: a rule that two targets list would run twice
# at once in a parallel build, and a release could read a DLL while it is being written.
add_custom_target(files_release_inputs DEPENDS ${FILES_RELEASE_INPUTS})
set(FILES_RELEASE_DIR ${CMAKE_BINARY_DIR}/files-release)
set(PLAIN_FILES_RELEASE_DIR ${CMAKE_BINARY_DIR}/plain-files-release)
release_of(files_release ${FILES_RELEASE_SOURCES}/release.json ${FILES_RELEASE_DIR}
           ${FILES_RELEASE_OUTPUT} files_release_inputs ${FILES_RELEASE_INPUTS})
release_of(plain_files_release ${FILES_RELEASE_SOURCES}/plain.json ${PLAIN_FILES_RELEASE_DIR}
           ${PLAIN_FILES_RELEASE_OUTPUT} files_release_inputs ${FILES_RELEASE_INPUTS})

# Version 1.0 of the release of many files, for the scenario of a newer version over an older
# one: another font and readme, a file the newer version no longer carries, the same folder of
# originals. It lies beside the driver, which installs it with it as a player would have done
# before.
string(REGEX REPLACE "\\.exe$" ".originals" FILES_ORIGINALS_FOLDER ${FILES_RELEASE_OUTPUT})
string(JSON older_json SET "${files_json}" output "\"Older${FILES_RELEASE_OUTPUT}\"")
string(JSON older_json SET "${older_json}" originals_folder "\"${FILES_ORIGINALS_FOLDER}\"")
string(JSON older_json SET "${older_json}" files 2 source "\"patchfont-1.0.ttf\"")
string(JSON older_json SET "${older_json}" files 3 source "\"说明-1.0.txt\"")
string(JSON older_json SET "${older_json}" files 4
       "{\"source\": \"old-1.0.txt\", \"name\": \"extra\\\\old.txt\"}")
file(CONFIGURE OUTPUT ${FILES_RELEASE_SOURCES}/older.json CONTENT "${older_json}\n" @ONLY)
file(CONFIGURE OUTPUT ${FILES_RELEASE_SOURCES}/patchfont-1.0.ttf
     CONTENT "The font of the patch's version 1.0.\n")
file(CONFIGURE OUTPUT ${FILES_RELEASE_SOURCES}/说明-1.0.txt CONTENT "1.0 版的说明。\n")
file(CONFIGURE OUTPUT ${FILES_RELEASE_SOURCES}/old-1.0.txt CONTENT "Only version 1.0 has it.\n")
release_of(older_files_release ${FILES_RELEASE_SOURCES}/older.json ${CMAKE_BINARY_DIR}/older-files
           Older${FILES_RELEASE_OUTPUT} files_release_inputs ${FILES_RELEASE_INPUTS}
           ${FILES_RELEASE_SOURCES}/patchfont-1.0.ttf ${FILES_RELEASE_SOURCES}/说明-1.0.txt
           ${FILES_RELEASE_SOURCES}/old-1.0.txt)

# The big release, for the scenarios of a long install: this game's release with a stand-in
# archive of 300,000,000 bytes. The archive is made only when it is missing, its size changed
# (the size file is written again only then) or what the stand-in holds changed, so a build pays
# for it once.
set(BIG_RELEASE_SOURCES ${CMAKE_BINARY_DIR}/big-release-sources)
set(BIG_ARCHIVE_SIZE 300000000)
set(BIG_RELEASE_OUTPUT BigPatch.exe)
file(CONFIGURE OUTPUT ${BIG_RELEASE_SOURCES}/archive-size.txt CONTENT "${BIG_ARCHIVE_SIZE}\n")
file(CONFIGURE OUTPUT ${BIG_RELEASE_SOURCES}/release.json
     CONTENT "{\n  \"archive\": \"big.xp3\",\n  \"game_executable\": \"../defaults/${THIS_GAME_GAME_EXECUTABLE}\",\n  \"output\": \"${BIG_RELEASE_OUTPUT}\"\n}\n")
add_custom_command(OUTPUT ${BIG_RELEASE_SOURCES}/big.xp3
  COMMAND ${XP3TOOL} make-standin ${BIG_RELEASE_SOURCES}/big.xp3 ${BIG_ARCHIVE_SIZE}
  DEPENDS host_tools ${BIG_RELEASE_SOURCES}/archive-size.txt ${PROJECT_SOURCE_DIR}/xp3/standin.cpp
  COMMENT "Making the big release's stand-in archive of ${BIG_ARCHIVE_SIZE} bytes")
add_custom_target(big_release_inputs DEPENDS ${BIG_RELEASE_SOURCES}/big.xp3)
set(BIG_RELEASE_DIR ${CMAKE_BINARY_DIR}/big-release)
release_of(big_release ${BIG_RELEASE_SOURCES}/release.json ${BIG_RELEASE_DIR} ${BIG_RELEASE_OUTPUT}
           big_release_inputs ${BIG_RELEASE_SOURCES}/big.xp3)

# The packed release: this game's release with an archive the kit's packer made from a folder of
# a translation's kinds of files, one in a Japanese name, all at its root, where the engine looks
# for a patch's files.
set(PACKED_RELEASE_SOURCES ${CMAKE_BINARY_DIR}/packed-release-sources)
set(PACKED_FOLDER ${PACKED_RELEASE_SOURCES}/patch)
set(PACKED_RELEASE_OUTPUT PackedPatch.exe)
string(REPEAT "*start|\r\n[cm]The wind crossed the moor.[p]\r\n" 400 packed_scenario)
string(REPEAT "「霧の朝」[p]\r\n" 300 packed_chapter)
file(CONFIGURE OUTPUT ${PACKED_FOLDER}/first.ks CONTENT "${packed_scenario}")
file(CONFIGURE OUTPUT ${PACKED_FOLDER}/第一章.ks CONTENT "${packed_chapter}")
file(CONFIGURE OUTPUT ${PACKED_FOLDER}/title.png CONTENT "PNG stand-in of the title, stored as it is\n")
file(CONFIGURE OUTPUT ${PACKED_FOLDER}/empty.txt CONTENT "")
set(PACKED_FILES ${PACKED_FOLDER}/first.ks ${PACKED_FOLDER}/第一章.ks
                 ${PACKED_FOLDER}/title.png ${PACKED_FOLDER}/empty.txt)
# A file of an earlier layout of the folder would be packed too.
file(GLOB_RECURSE packed_left_over LIST_DIRECTORIES false ${PACKED_FOLDER}/*)
list(REMOVE_ITEM packed_left_over ${PACKED_FILES})
if(packed_left_over)
  file(REMOVE ${packed_left_over})
endif()
file(CONFIGURE OUTPUT ${PACKED_RELEASE_SOURCES}/release.json
     CONTENT "{\n  \"archive\": \"packed.xp3\",\n  \"game_executable\": \"../defaults/${THIS_GAME_GAME_EXECUTABLE}\",\n  \"output\": \"${PACKED_RELEASE_OUTPUT}\"\n}\n")
add_custom_command(OUTPUT ${PACKED_RELEASE_SOURCES}/packed.xp3
  COMMAND ${XP3TOOL} pack ${PACKED_FOLDER} ${PACKED_RELEASE_SOURCES}/packed.xp3
  DEPENDS host_tools ${XP3TOOL} ${PACKED_FILES}
  COMMENT "Packing the packed release's archive")
add_custom_target(packed_release_inputs DEPENDS ${PACKED_RELEASE_SOURCES}/packed.xp3)
set(PACKED_RELEASE_DIR ${CMAKE_BINARY_DIR}/packed-release)
release_of(packed_release ${PACKED_RELEASE_SOURCES}/release.json ${PACKED_RELEASE_DIR}
           ${PACKED_RELEASE_OUTPUT} packed_release_inputs ${PACKED_RELEASE_SOURCES}/packed.xp3)

# The thread release, for the forum scenario: the second release whose forum is a thread's address,
# with a path and a query whose & a command line could split, to show that the address reaches
# the browser whole.
set(THREAD_RELEASE_SOURCES ${CMAKE_BINARY_DIR}/thread-release-sources)
set(THREAD_RELEASE_OUTPUT ThreadPatch.exe)
set(THREAD_FORUM "https://bbs.example.org/forum.php?mod=viewthread&tid=123&extra=page%3D1#pid456")
string(JSON thread_json SET "${example_json}" forum "\"${THREAD_FORUM}\"")
string(JSON thread_json SET "${thread_json}" output "\"${THREAD_RELEASE_OUTPUT}\"")
string(JSON thread_json SET "${thread_json}" picture "\"${EXAMPLE_DIR}/background.jpg\"")
string(JSON thread_json SET "${thread_json}" icon "\"${EXAMPLE_DIR}/program.ico\"")
file(CONFIGURE OUTPUT ${THREAD_RELEASE_SOURCES}/release.json CONTENT "${thread_json}\n" @ONLY)
set(THREAD_RELEASE_DIR ${CMAKE_BINARY_DIR}/thread-release)
release_of(thread_release ${THREAD_RELEASE_SOURCES}/release.json ${THREAD_RELEASE_DIR}
           ${THREAD_RELEASE_OUTPUT} ${EXAMPLE_DIR}/background.jpg ${EXAMPLE_DIR}/program.ico)

# The numbered releases, for the warnings about the order the engine reads archives in: this
# game's release with its archive named patch2.xp3 or patch3.xp3, the engine's second and third.
foreach(number 2 3)
  set(sources ${CMAKE_BINARY_DIR}/patch${number}-release-sources)
  set(numbered_json "${release_json}")
  string(JSON numbered_json SET "${numbered_json}" archive "\"../defaults/${THIS_GAME_ARCHIVE}\"")
  string(JSON numbered_json SET "${numbered_json}" archive_name "\"patch${number}.xp3\"")
  string(JSON numbered_json SET "${numbered_json}" game_executable
         "\"../defaults/${THIS_GAME_GAME_EXECUTABLE}\"")
  string(JSON numbered_json SET "${numbered_json}" picture "\"../defaults/${THIS_GAME_PICTURE}\"")
  string(JSON numbered_json SET "${numbered_json}" icon "\"../defaults/${THIS_GAME_ICON}\"")
  string(JSON numbered_json SET "${numbered_json}" output "\"Patch${number}Patch.exe\"")
  file(CONFIGURE OUTPUT ${sources}/release.json CONTENT "${numbered_json}\n" @ONLY)
  set(PATCH${number}_RELEASE_DIR ${CMAKE_BINARY_DIR}/patch${number}-release)
  # patch3.xp3 comes without the patch2.xp3 before it, which the release program warns of.
  set(warns)
  if(number EQUAL 3)
    set(warns WARNS archive_name)
  endif()
  release_of(patch${number}_release ${sources}/release.json ${PATCH${number}_RELEASE_DIR}
             Patch${number}Patch.exe ${warns})
endforeach()

add_dependencies(e2e_driver e2e_probe e2e_marker hold_file standin_game BrindlemoorPatch
                 second_release options_release files_release plain_files_release
                 older_files_release big_release packed_release thread_release patch2_release
                 patch3_release)

# One test per scenario run, made from tests/e2e/scenarios.txt (which says how the list works).
# They share the session's input and screen, so they run one at a time. Some run inside a wrapper:
# a small full drive T:, a wineserver without root's file-permission override, a display scale.
# The wrappers restart the session's wineserver (the full disk only on the 32-bit route), which
# other Wine tests running at the same time would not survive.
set(E2E_LIST ${E2E_DIR}/scenarios.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${E2E_LIST})
set(E2E_LOCALES zh_CN ja_JP en_US)

# The releases a scenario runs on: the product (run-scenario's default), the second release, the
# options release, the releases of many files, with and without originals kept, the big one, the
# packed one, the one whose forum is a thread, and the numbered ones.
set(E2E_RELEASES product second options files plain_files big packed thread patch2 patch3)
set(E2E_RELEASE_second ${SECOND_RELEASE_DIR}/${SECOND_RELEASE_OUTPUT})
set(E2E_RELEASE_options ${OPTIONS_RELEASE_DIR}/OptionsPatch.exe)
set(E2E_RELEASE_files ${FILES_RELEASE_DIR}/${FILES_RELEASE_OUTPUT})
set(E2E_RELEASE_plain_files ${PLAIN_FILES_RELEASE_DIR}/${PLAIN_FILES_RELEASE_OUTPUT})
set(E2E_RELEASE_big ${BIG_RELEASE_DIR}/${BIG_RELEASE_OUTPUT})
set(E2E_RELEASE_packed ${PACKED_RELEASE_DIR}/${PACKED_RELEASE_OUTPUT})
set(E2E_RELEASE_thread ${THREAD_RELEASE_DIR}/${THREAD_RELEASE_OUTPUT})
set(E2E_RELEASE_patch2 ${PATCH2_RELEASE_DIR}/Patch2Patch.exe)
set(E2E_RELEASE_patch3 ${PATCH3_RELEASE_DIR}/Patch3Patch.exe)
# The stand-ins of the editions the options release names, for the driver to put in place.
foreach(edition original-game.exe boxed-game.exe)
  configure_file(${E2E_DIR}/options-release/${edition} ${CMAKE_BINARY_DIR}/${edition} COPYONLY)
endforeach()

# e2e_test(NAME SCENARIO LOCALE RELEASE [WRAPPER command...] [LOCK lock] [DPI dpi])
function(e2e_test name scenario locale release)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "LOCK;DPI" "WRAPPER")
  set(locks wine_desktop_input ${arg_LOCK})
  add_test(NAME ${name}
    COMMAND ${arg_WRAPPER} ${E2E_DIR}/run-scenario ${WINE_ARCH} ${WINE_SESSION} ${CMAKE_BINARY_DIR}
            ${scenario} ${locale}.UTF-8)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 RESOURCE_LOCK "${locks}")
  if(arg_DPI)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT E2E_DPI=${arg_DPI})
  endif()
  if(NOT release STREQUAL product)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      E2E_RELEASE=${E2E_RELEASE_${release}} E2E_RELEASE_TAG=${release})
  endif()
  # run-scenario gives the big release's runs five times the time; ctest waits for that.
  if(release STREQUAL big)
    set_tests_properties(${name} PROPERTIES TIMEOUT 1800)
  endif()
endfunction()

file(STRINGS ${E2E_LIST} E2E_ROWS REGEX "^[^#]")
set(E2E_NAMES)
foreach(row IN LISTS E2E_ROWS)
  string(REGEX MATCHALL "[^ \t]+" fields "${row}")
  list(LENGTH fields count)
  if(count EQUAL 0)
    continue()
  endif()
  if(count GREATER 4 OR count LESS 3)
    message(FATAL_ERROR
      "${E2E_LIST}: \"NAME LOCALES RELEASES [WRAPPER]\" expected, not \"${row}\"")
  endif()
  list(GET fields 0 scenario)
  list(GET fields 1 locales)
  list(GET fields 2 releases)
  if(NOT scenario MATCHES "^[a-z0-9_]+$")
    message(FATAL_ERROR "${E2E_LIST}: \"${scenario}\" is no scenario name")
  endif()
  set(wrapper none)
  if(count EQUAL 4)
    list(GET fields 3 wrapper)
  endif()
  list(APPEND E2E_NAMES ${scenario})
  string(REPLACE "," ";" locales "${locales}")
  string(REPLACE "," ";" releases "${releases}")
  foreach(release IN LISTS releases)
    if(NOT release IN_LIST E2E_RELEASES)
      message(FATAL_ERROR "${E2E_LIST}: ${scenario}: unknown release ${release}")
    endif()
  endforeach()
  foreach(locale IN LISTS locales)
    if(NOT locale IN_LIST E2E_LOCALES)
      message(FATAL_ERROR "${E2E_LIST}: ${scenario}: unknown locale ${locale}")
    endif()
    foreach(release IN LISTS releases)
      list(APPEND E2E_RUNS_${locale} "${scenario}|${wrapper}|${release}")
    endforeach()
  endforeach()
endforeach()

# Locale by locale, so that a scenario's runs under other locales come after all the first ones.
foreach(locale IN LISTS E2E_LOCALES)
  foreach(run IN LISTS E2E_RUNS_${locale})
    string(REPLACE "|" ";" run "${run}")
    list(GET run 0 scenario)
    list(GET run 1 wrapper)
    list(GET run 2 release)
    set(name e2e.${scenario})
    if(NOT release STREQUAL product)
      string(APPEND name .${release})
    endif()
    if(NOT locale STREQUAL zh_CN)
      string(APPEND name .${locale})
    endif()
    if(wrapper STREQUAL none)
      e2e_test(${name} ${scenario} ${locale} ${release})
    elseif(wrapper STREQUAL full-disk)
      e2e_test(${name} ${scenario} ${locale} ${release} LOCK wine_drive_t
        WRAPPER ${PROJECT_SOURCE_DIR}/tests/wine/with-full-disk ${WINE_ARCH} ${WINE_SESSION} 10m)
    elseif(wrapper STREQUAL no-dac-override)
      e2e_test(${name} ${scenario} ${locale} ${release}
        WRAPPER ${E2E_DIR}/without-dac-override ${WINE_ARCH} ${WINE_SESSION})
    elseif(wrapper MATCHES "^dpi=([0-9,]+)$")
      # 96 dots per inch (100 %) is the scale the session runs at; the others restart its server.
      string(REPLACE "," ";" dpis "${CMAKE_MATCH_1}")
      foreach(dpi IN LISTS dpis)
        set(scale_wrapper)
        if(NOT dpi EQUAL 96)
          set(scale_wrapper WRAPPER ${PROJECT_SOURCE_DIR}/tests/wine/with-dpi ${WINE_ARCH}
                            ${WINE_SESSION} ${dpi})
        endif()
        e2e_test(${name}.${dpi} ${scenario} ${locale} ${release} DPI ${dpi} ${scale_wrapper})
      endforeach()
    else()
      message(FATAL_ERROR "${E2E_LIST}: ${scenario}: unknown wrapper ${wrapper}")
    endif()
  endforeach()
endforeach()

# The listed names for the driver, which checks them against its tables.
set(E2E_LISTED)
foreach(scenario IN LISTS E2E_NAMES)
  string(APPEND E2E_LISTED "    \"${scenario}\",\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/e2e_scenarios.h @ONLY CONTENT
  "// Made by tests/e2e/e2e.cmake from tests/e2e/scenarios.txt: the scenarios ctest runs.
#pragma once

inline const char* const kListedScenarios[] = {
@E2E_LISTED@};
")

# The DLLs that planted_dlls puts beside the program: those it loads once it runs (listed with
# WINEDEBUG=+loaddll through the start-up, an install, a refused and a done removal and the forum),
# but for Wine's own ways, which Windows does not share:
# - version.dll and imm32.dll: Wine's user32 loads them while the process is being loaded, before
#   any code of the program runs. Windows' user32 does not import version.dll, and Windows takes
#   imm32.dll only from its system folder, as one of its known DLLs.
# - ole32.dll, and combase.dll and rpcrt4.dll that it imports: Wine's X11 display driver loads them
#   on its own, ignoring the program's choice of DLL folders. Windows has no such driver, and these
#   too are among its known DLLs.
set_property(TEST e2e.planted_dlls APPEND PROPERTY
  ENVIRONMENT "E2E_PLANTED_DLLS=uxtheme,shcore,shlwapi,shell32,rstrtmgr")
