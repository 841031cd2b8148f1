# End-to-end tests: a driver program starts the real BrindlemoorPatch.exe under Wine on a fresh
# virtual desktop, uses it as a player would and checks its windows as the player sees them and
# the game directory's files it leaves (tests/e2e/run-scenario).
set(E2E_DIR ${PROJECT_SOURCE_DIR}/tests/e2e)

add_executable(e2e_driver WIN32
  ${E2E_DIR}/driver.cpp ${E2E_DIR}/app_process.cpp ${E2E_DIR}/browser_stand_in.cpp
  ${E2E_DIR}/check_log.cpp ${E2E_DIR}/game_files.cpp ${E2E_DIR}/input.cpp
  ${E2E_DIR}/patch_scenarios.cpp ${E2E_DIR}/planted_dlls.cpp ${E2E_DIR}/probe_link.cpp
  ${E2E_DIR}/screenshot.cpp
  ${E2E_DIR}/startup.cpp ${E2E_DIR}/ui_checks.cpp ${E2E_DIR}/windows_query.cpp)
# The forum's address comes from the build's configuration (generated/forum_address.h).
target_include_directories(e2e_driver PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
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

add_dependencies(e2e_driver e2e_probe e2e_marker hold_file BrindlemoorPatch)

# One test per scenario. They share the session's input and screen, so they run one at a time.
# Some run inside a wrapper: a small full drive T:, or a wineserver without root's file-permission
# override. The wrappers restart the session's wineserver (the first only on the 32-bit route),
# which other Wine tests running at the same time would not survive.
set(E2E_FULL_DISK ${PROJECT_SOURCE_DIR}/tests/wine/with-full-disk ${WINE_ARCH} ${WINE_SESSION} 10m)
set(E2E_NO_DAC_OVERRIDE ${E2E_DIR}/without-dac-override ${WINE_ARCH} ${WINE_SESSION})
# Every scenario runs under the Simplified Chinese locale (code page 936). Those that show every
# text and box kind, and the unusual game folders, run again under Japanese (932), and the first
# ones under English (1252): the program must read the same whatever the system's code page.
set(E2E_FOLDER_SCENARIOS gbk_directory gbk_program_name japanese_directory korean_directory
    long_path)
set(E2E_TEXT_SCENARIOS outside inside held_open remove)
set(E2E_SCENARIOS outside outside_cwd_game extrans_directory inside keyboard close_box alt_f4
    install_over_longer read_only read_only_no_dac_override held_open directory_target full_disk
    remove forum space_first virus_scanner stale_temporaries planted_dlls scale_change
    ${E2E_FOLDER_SCENARIOS})
set(E2E_LOCALE_RUNS)
foreach(scenario IN LISTS E2E_SCENARIOS)
  list(APPEND E2E_LOCALE_RUNS "${scenario}|zh_CN")
endforeach()
foreach(scenario IN LISTS E2E_TEXT_SCENARIOS E2E_FOLDER_SCENARIOS)
  list(APPEND E2E_LOCALE_RUNS "${scenario}|ja_JP")
endforeach()
foreach(scenario IN LISTS E2E_TEXT_SCENARIOS)
  list(APPEND E2E_LOCALE_RUNS "${scenario}|en_US")
endforeach()

foreach(run IN LISTS E2E_LOCALE_RUNS)
  string(REPLACE "|" ";" run "${run}")
  list(GET run 0 scenario)
  list(GET run 1 locale)
  set(name e2e.${scenario})
  if(NOT locale STREQUAL zh_CN)
    string(APPEND name .${locale})
  endif()
  set(wrapper)
  set(locks wine_desktop_input)
  if(scenario STREQUAL full_disk)
    set(wrapper ${E2E_FULL_DISK})
    list(APPEND locks wine_drive_t)
  elseif(scenario STREQUAL read_only_no_dac_override)
    set(wrapper ${E2E_NO_DAC_OVERRIDE})
  endif()
  add_test(NAME ${name}
    COMMAND ${wrapper} ${E2E_DIR}/run-scenario ${WINE_ARCH} ${WINE_SESSION} ${CMAKE_BINARY_DIR}
            ${scenario} ${locale}.UTF-8)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 RESOURCE_LOCK "${locks}")
endforeach()

# The window at four display scales: 100 % as the session runs, 125 %, 150 % and 200 % inside a
# wrapper that sets the scale and restarts the session's server.
foreach(dpi 96 120 144 192)
  set(wrapper)
  if(NOT dpi EQUAL 96)
    set(wrapper ${PROJECT_SOURCE_DIR}/tests/wine/with-dpi ${WINE_ARCH} ${WINE_SESSION} ${dpi})
  endif()
  add_test(NAME e2e.scale.${dpi}
    COMMAND ${wrapper} ${E2E_DIR}/run-scenario ${WINE_ARCH} ${WINE_SESSION} ${CMAKE_BINARY_DIR} scale
            zh_CN.UTF-8)
  set_tests_properties(e2e.scale.${dpi} PROPERTIES
    FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 RESOURCE_LOCK wine_desktop_input
    ENVIRONMENT E2E_DPI=${dpi})
endforeach()

# The DLLs that planted_dlls puts beside the program: those it loads once it runs (listed with
# WINEDEBUG=+loaddll through the start-up, an install, a removal and the forum), but for Wine's
# own ways, which Windows does not share:
# - version.dll and imm32.dll: Wine's user32 loads them while the process is being loaded, before
#   any code of the program runs. Windows' user32 does not import version.dll, and Windows takes
#   imm32.dll only from its system folder, as one of its known DLLs.
# - ole32.dll, and combase.dll and rpcrt4.dll that it imports: Wine's X11 display driver loads them
#   on its own, ignoring the program's choice of DLL folders. Windows has no such driver, and these
#   too are among its known DLLs.
set_tests_properties(e2e.planted_dlls PROPERTIES
  ENVIRONMENT "E2E_PLANTED_DLLS=uxtheme,shcore,shlwapi,shell32")
