# The sizes of the translation group's real patch archive and game executable: the stand-ins the
# build makes when they are not given have these sizes, so the product is built and tested at the
# size it ships. Included by cmake/payloads.cmake, tests/host/xp3_tests.cmake
# and tests/host/payload_limit_test.cmake.
set(STANDIN_ARCHIVE_SIZE 5003781)
set(STANDIN_GAME_SIZE 922793)
