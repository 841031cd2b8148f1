# The release kit's tests, built natively by the main project.
file(GLOB RELEASE_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/release/*_test.cpp)
add_executable(release_test ${RELEASE_TESTS})
target_link_libraries(release_test PRIVATE release_kit GTest::gtest_main)
target_compile_definitions(release_test PRIVATE
  TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/release/data")
release_settings(release_test)
gtest_discover_tests(release_test)
