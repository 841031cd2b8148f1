# The XP3 library's tests, and its command line's on this game's stand-in archive, whose size the
# library does not know: the build passes it in (cmake/standin_sizes.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/standin_sizes.cmake)

add_executable(xp3_test ${PROJECT_SOURCE_DIR}/tests/host/xp3_test.cpp)
target_link_libraries(xp3_test PRIVATE xp3 GTest::gtest_main)
target_compile_definitions(xp3_test PRIVATE THIS_GAME_ARCHIVE_SIZE=${STANDIN_ARCHIVE_SIZE})
xp3_settings(xp3_test)
gtest_discover_tests(xp3_test)

set(standin ${CMAKE_CURRENT_BINARY_DIR}/standin.xp3)
add_test(NAME xp3tool.make_standin
         COMMAND xp3tool make-standin ${standin} ${STANDIN_ARCHIVE_SIZE})
add_test(NAME xp3tool.check_standin COMMAND xp3tool check ${standin})
set_tests_properties(xp3tool.make_standin PROPERTIES FIXTURES_SETUP xp3_standin)
set_tests_properties(xp3tool.check_standin PROPERTIES FIXTURES_REQUIRED xp3_standin
                                                      PASS_REGULAR_EXPRESSION "standin.xp3: ok")
add_test(NAME xp3tool.check_rejects_non_archive
         COMMAND xp3tool check ${PROJECT_SOURCE_DIR}/xp3/xp3.h)
set_tests_properties(xp3tool.check_rejects_non_archive
                     PROPERTIES PASS_REGULAR_EXPRESSION "xp3.h: not an XP3 archive \\(bad signature: it starts with 0x2f 0x2f")
add_test(NAME xp3tool.usage COMMAND xp3tool make-standin only-one-argument)
set_tests_properties(xp3tool.usage PROPERTIES PASS_REGULAR_EXPRESSION "usage: xp3tool")

# The packer (xp3tool pack), on folders it makes.
add_executable(pack_test ${PROJECT_SOURCE_DIR}/tests/host/pack_test.cpp)
target_link_libraries(pack_test PRIVATE xp3tool_pack GTest::gtest_main)
xp3_settings(pack_test)
gtest_discover_tests(pack_test)
