# How many bytes of payload the 32-bit program can carry. Measured on the 32-bit route here
# (qemu-i386 and 32-bit Wine, scripts/payload-limit): the product still starts and installs with
# 1,068,359,375 bytes and no longer starts with 1,069,335,937, when its image would reach past the
# first gigabyte of the address space. The limit keeps a margin below that; scripts/payload-limit
# sets a higher one to measure past it.
# Also runs as a script: cmake -DARCHIVE_SIZE=... -DGAME_SIZE=... -P cmake/payload_limit.cmake
if(NOT DEFINED PAYLOAD_LIMIT)
  set(PAYLOAD_LIMIT 1000000000)
endif()

function(check_payload_size archive_size game_size)
  math(EXPR total "${archive_size} + ${game_size}")
  if(total GREATER PAYLOAD_LIMIT)
    message(FATAL_ERROR "The patch archive (${archive_size} bytes) and the game executable "
                        "(${game_size} bytes) come to ${total} bytes, more than the "
                        "${PAYLOAD_LIMIT} bytes the 32-bit program can carry: a larger one may "
                        "no longer start (README, building your own release).")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  check_payload_size(${ARCHIVE_SIZE} ${GAME_SIZE})
endif()
