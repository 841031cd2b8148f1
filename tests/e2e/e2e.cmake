# End-to-end tests: a driver program starts the real BrindlemoorPatch.exe under Wine on a fresh
# virtual desktop and checks its windows as a user sees them (tests/e2e/run-scenario).
set(E2E_DIR ${PROJECT_SOURCE_DIR}/tests/e2e)

add_executable(e2e_driver WIN32
  ${E2E_DIR}/driver.cpp ${E2E_DIR}/app_process.cpp ${E2E_DIR}/check_log.cpp ${E2E_DIR}/input.cpp
  ${E2E_DIR}/probe_link.cpp ${E2E_DIR}/screenshot.cpp ${E2E_DIR}/startup.cpp
  ${E2E_DIR}/ui_checks.cpp ${E2E_DIR}/windows_query.cpp)
target_include_directories(e2e_driver PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(e2e_driver PRIVATE -static)

# Loaded into the app by the driver's hook; the driver looks its procedure up by plain name.
add_library(e2e_probe SHARED ${E2E_DIR}/probe.cpp)
set_target_properties(e2e_probe PROPERTIES PREFIX "")
target_include_directories(e2e_probe PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(e2e_probe PRIVATE -static -Wl,--kill-at)

add_executable(minimal_box WIN32 ${E2E_DIR}/minimal_box.cpp)
target_link_options(minimal_box PRIVATE -static)

add_dependencies(e2e_driver e2e_probe minimal_box BrindlemoorPatch)

# One test per scenario. They share the session's input and screen, so they run one at a time.
set(E2E_SCENARIOS outside outside_cwd_game extrans_directory inside keyboard close_box alt_f4)
foreach(scenario IN LISTS E2E_SCENARIOS)
  add_test(NAME e2e.${scenario}
    COMMAND ${E2E_DIR}/run-scenario ${WINE_ARCH} ${WINE_SESSION} ${CMAKE_BINARY_DIR} ${scenario})
  set_tests_properties(e2e.${scenario} PROPERTIES
    FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 RESOURCE_LOCK wine_desktop_input)
endforeach()
