# Tests of the Windows build, run under Wine in one session (prefix, Xvfb display, wineserver)
# that a fixture starts before them and stops after them.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(WINE_ARCH win64)
else()
  set(WINE_ARCH win32)
endif()
set(WINE_SESSION "${CMAKE_BINARY_DIR}/wine")

# Linked by every test program: its C and C++ run-time libraries inside, so Wine needs no MinGW
# DLL beside it.
add_library(test_program_runtime INTERFACE)
target_link_options(test_program_runtime INTERFACE -static)

add_executable(wine_warmup tests/wine/warmup.cpp)
target_link_libraries(wine_warmup PRIVATE test_program_runtime)
add_test(NAME wine_session_start
  COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/session start ${WINE_ARCH} ${WINE_SESSION}
          $<TARGET_FILE:wine_warmup>)
add_test(NAME wine_session_stop
  COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/session stop ${WINE_ARCH} ${WINE_SESSION})
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine)

# wine_test(NAME SOURCES...): a GoogleTest binary of the platform layer, run under Wine.
function(wine_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE platform_windows gtest_main test_program_runtime)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
endfunction()

if(WINE_ARCH STREQUAL win64)
  include(cmake/googletest.cmake)
  wine_test(platform_files_test tests/win/files_test.cpp)
  wine_test(kept_files_test tests/win/kept_files_test.cpp)
  wine_test(links_test tests/win/links_test.cpp)
  target_link_libraries(kept_files_test PRIVATE psapi)
  wine_test(platform_digest_test tests/win/digest_test.cpp)
  wine_test(control_skin_test tests/win/control_skin_test.cpp)
  wine_test(fatal_error_test tests/win/fatal_error_test.cpp)
  wine_test(wine_overrides_test tests/win/wine_overrides_test.cpp)
  wine_test(folder_claim_test tests/win/folder_claim_test.cpp)
  wine_test(steam_library_test tests/win/steam_library_test.cpp)
  # What Wine makes of an override: a program in a folder of its own beside a version.dll of its
  # own, which says which of the two it was given.
  set(OVERRIDE_PROBE_DIR ${CMAKE_BINARY_DIR}/override-probe)
  add_library(native_version SHARED tests/win/native_version.c)
  add_executable(override_probe tests/win/override_probe.c)
  set_target_properties(native_version PROPERTIES OUTPUT_NAME version PREFIX "")
  set_target_properties(override_probe PROPERTIES OUTPUT_NAME wine-override-probe)
  foreach(target native_version override_probe)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OVERRIDE_PROBE_DIR}
                                               ARCHIVE_OUTPUT_DIRECTORY ${OVERRIDE_PROBE_DIR})
    target_link_libraries(${target} PRIVATE test_program_runtime)
  endforeach()
  add_dependencies(wine_overrides_test native_version override_probe)

  # Starts itself again as an elevated run, which is why it has a main of its own.
  add_executable(answer_pipe_test tests/win/answer_pipe_test.cpp)
  target_link_libraries(answer_pipe_test PRIVATE platform_windows gtest test_program_runtime)
  add_test(NAME answer_pipe_test COMMAND answer_pipe_test)
  set_tests_properties(answer_pipe_test PROPERTIES FIXTURES_REQUIRED wine)

  add_executable(full_disk_test tests/win/full_disk_test.cpp)
  target_link_libraries(full_disk_test PRIVATE platform_windows gtest_main test_program_runtime)
  add_test(NAME full_disk_test
    COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/with-full-disk ${WINE_ARCH} ${WINE_SESSION} 1m
            ${PROJECT_SOURCE_DIR}/tests/wine/run ${WINE_ARCH} ${WINE_SESSION}
            $<TARGET_FILE:full_disk_test>)
  set_tests_properties(full_disk_test PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77
                                                 RESOURCE_LOCK wine_drive_t)
endif()

if(WINE_ARCH STREQUAL win64)
  set(PE_MACHINE amd64)
else()
  set(PE_MACHINE i386)
endif()
add_test(NAME pe_check
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/pe/check_pe.py
          ${PRODUCT} ${PE_MACHINE} ${DEFAULT_RELEASE_FILE})
add_test(NAME pe_check.second_release
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/pe/check_pe.py
          ${SECOND_RELEASE_DIR}/${SECOND_RELEASE_OUTPUT} ${PE_MACHINE} ${DEFAULT_RELEASE_FILE}
          ${EXAMPLE_DIR}/release.json)

# Benchmarks: run by scripts/bench, not by ctest. The start-up figures come from the end-to-end
# driver ("startup"), measured against the two baseline programs.
add_executable(install_bench tests/bench/install_bench.cpp)
target_link_libraries(install_bench PRIVATE platform_windows test_program_runtime)
foreach(baseline fair_minimal minimal_box)
  add_executable(${baseline} WIN32 tests/bench/${baseline}.cpp)
  target_link_libraries(${baseline} PRIVATE test_program_runtime)
endforeach()

include(${PROJECT_SOURCE_DIR}/tests/e2e/e2e.cmake)

# The build's own releases, this game's, the example and those of the end-to-end tests, draw no
# warning from the release program (release_of keeps what it printed on standard error), but for
# those made to draw one.
get_property(BUILD_RELEASE_WARNINGS GLOBAL PROPERTY BUILD_RELEASE_WARNINGS)
add_test(NAME release_warnings.build
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/release/build_release_warnings_test.py
          ${BUILD_RELEASE_WARNINGS})

# The release program as a group runs it: good, signed and bad releases; and its Windows build,
# run under Wine, making the same bytes as the build machine's from the same release file.
add_test(NAME release_command
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/release/release_command_test.py
          ${RELEASE_TOOL} $<TARGET_FILE:generic_program> ${DEFAULTS_DIR} ${EXAMPLE_DIR}
          ${PROJECT_SOURCE_DIR}/tests/release/data ${XP3TOOL})
# The kit's how-to, as Notepad on Windows reads it.
add_test(NAME release_kit_howto
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/release/kit_howto_test.py
          ${KIT_DIR}/HOWTO.txt ${PROJECT_SOURCE_DIR}/kit/HOWTO.txt)
# Signing there goes through a stand-in for osslsigncode, which takes its arguments as the real
# one does.
add_executable(osslsigncode_standin tests/release/osslsigncode_standin.c)
target_link_libraries(osslsigncode_standin PRIVATE test_program_runtime)
set_target_properties(osslsigncode_standin PROPERTIES OUTPUT_NAME osslsigncode
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/osslsigncode-standin)
add_test(NAME release_command.windows
  COMMAND ${PROJECT_SOURCE_DIR}/tests/release/windows_release_test ${WINE_ARCH} ${WINE_SESSION}
          $<TARGET_FILE:release> $<TARGET_FILE:generic_program> ${DEFAULTS_DIR}
          ${EXAMPLE_DIR}/release.json ${SECOND_RELEASE_DIR}/${SECOND_RELEASE_OUTPUT}
          $<TARGET_FILE:osslsigncode_standin>)
set_tests_properties(release_command.windows PROPERTIES FIXTURES_REQUIRED wine)
# release.exe waits for a key at its end only where its console is its own, as Explorer starts it.
add_executable(console_wait_driver tests/release/console_wait_driver.cpp)
target_link_libraries(console_wait_driver PRIVATE test_program_runtime)
target_link_options(console_wait_driver PRIVATE -municode)
# Its prompt, in Chinese and English, shows in the console whatever the system's code page.
foreach(locale zh_CN ja_JP en_US)
  add_test(NAME release_console_wait.windows.${locale}
    COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/run ${WINE_ARCH} ${WINE_SESSION}
            $<TARGET_FILE:console_wait_driver> $<TARGET_FILE:release>
            console-wait-output-${locale}.txt)
  set_tests_properties(release_console_wait.windows.${locale} PROPERTIES FIXTURES_REQUIRED wine
                       ENVIRONMENT WINE_LOCALE=${locale}.UTF-8)
endforeach()
# The kit's packer for Windows, under Wine, packs as the build machine's does.
add_test(NAME xp3tool_pack.windows
  COMMAND ${PROJECT_SOURCE_DIR}/tests/release/windows_pack_test ${WINE_ARCH} ${WINE_SESSION}
          $<TARGET_FILE:xp3tool> ${XP3TOOL})
set_tests_properties(xp3tool_pack.windows PROPERTIES FIXTURES_REQUIRED wine)
