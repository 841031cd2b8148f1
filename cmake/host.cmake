# Native Linux build: the pure code and the handlers, tested against a fake platform.

add_executable(host_pure_test
  $<TARGET_OBJECTS:platform_pure>
  tests/host/host_support.cpp tests/host/owned_string_test.cpp tests/host/path_forms_test.cpp
  tests/host/window_layout_test.cpp tests/host/system_errors_test.cpp
  tests/host/file_retry_test.cpp tests/host/temporary_names_test.cpp
  tests/host/command_line_test.cpp)
target_include_directories(host_pure_test PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(host_pure_test PRIVATE GTest::gtest_main)
gtest_discover_tests(host_pure_test)

add_executable(host_logic_test
  $<TARGET_OBJECTS:platform_pure> tests/host/host_support.cpp
  tests/host/fake_platform.cpp tests/host/program_test.cpp tests/host/window_created_test.cpp
  tests/host/buttons_test.cpp tests/host/byte_set_record_test.cpp tests/host/elevation_test.cpp)
target_link_libraries(host_logic_test PRIVATE program_logic GTest::gtest_main)
gtest_discover_tests(host_logic_test)

add_test(NAME assets_check
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/assets/check_assets_test.py)
add_test(NAME game_executable_check
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/pe/game_executable_test.py)
target_compile_definitions(host_logic_test PRIVATE PAYLOAD_DIR="${PAYLOAD_DIR}")
add_test(NAME forum_address_check
  COMMAND ${CMAKE_COMMAND} -DCHECK=${PROJECT_SOURCE_DIR}/cmake/forum_address.cmake
          -P ${PROJECT_SOURCE_DIR}/tests/host/forum_address_test.cmake)
add_test(NAME payload_limit_check
  COMMAND ${CMAKE_COMMAND} -DCHECK=${PROJECT_SOURCE_DIR}/cmake/payload_limit.cmake
          -P ${PROJECT_SOURCE_DIR}/tests/host/payload_limit_test.cmake)
