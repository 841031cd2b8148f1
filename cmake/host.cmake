# Native Linux build: the pure code and the handlers, tested against a fake platform.

add_executable(host_pure_test
  $<TARGET_OBJECTS:platform_pure>
  tests/host/host_support.cpp tests/host/owned_string_test.cpp tests/host/path_forms_test.cpp
  tests/host/window_layout_test.cpp tests/host/system_errors_test.cpp
  tests/host/file_retry_test.cpp tests/host/temporary_names_test.cpp
  tests/host/command_line_test.cpp tests/host/progress_count_test.cpp
  tests/host/file_name_case_test.cpp tests/host/app_manifest_test.cpp
  tests/host/work_numbers_test.cpp)
target_include_directories(host_pure_test PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(host_pure_test PRIVATE UNICODE_DATA_FILE="${UNICODE_DATA}")
target_link_libraries(host_pure_test PRIVATE release_format GTest::gtest_main)
gtest_discover_tests(host_pure_test)

add_executable(host_logic_test
  $<TARGET_OBJECTS:platform_pure> tests/host/host_support.cpp
  tests/host/fake_platform.cpp tests/host/program_test.cpp tests/host/window_created_test.cpp
  tests/host/buttons_test.cpp tests/host/byte_set_record_test.cpp tests/host/elevation_test.cpp
  tests/host/release_test.cpp tests/host/originals_test.cpp tests/host/editions_test.cpp
  tests/host/untrusted_folder_test.cpp tests/host/many_files_test.cpp
  tests/host/long_work_test.cpp tests/host/folder_claim_test.cpp
  tests/host/wine_overrides_test.cpp tests/host/proton_prefix_test.cpp
  tests/host/archive_order_test.cpp)
# The release program's own writer makes the release sections the program reads in the tests.
target_link_libraries(host_logic_test PRIVATE program_logic release_kit GTest::gtest_main)
gtest_discover_tests(host_logic_test)

