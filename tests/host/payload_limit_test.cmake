# Runs the payload size check at the limit, one byte past it and far past it.
include(${CHECK})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/standin_sizes.cmake)
math(EXPR archive_at_limit "${PAYLOAD_LIMIT} - ${STANDIN_GAME_SIZE}")
math(EXPR archive_past_limit "${archive_at_limit} + 1")
set(cases "${STANDIN_ARCHIVE_SIZE} ${STANDIN_GAME_SIZE} ok"
    "${archive_at_limit} ${STANDIN_GAME_SIZE} ok"
    "${archive_past_limit} ${STANDIN_GAME_SIZE} refused" "4000000000 4000000000 refused")
foreach(case IN LISTS cases)
  separate_arguments(case)
  list(GET case 0 archive)
  list(GET case 1 game)
  list(GET case 2 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DARCHIVE_SIZE=${archive} -DGAME_SIZE=${game}
                          -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
  math(EXPR total "${archive} + ${game}")
  if(expected STREQUAL ok AND NOT result EQUAL 0)
    message(SEND_ERROR "refused ${archive} + ${game} bytes: ${error}")
  elseif(expected STREQUAL refused AND result EQUAL 0)
    message(SEND_ERROR "accepted ${archive} + ${game} bytes")
  elseif(expected STREQUAL refused AND NOT error MATCHES "${archive} bytes.*${game}[ \n]+bytes.*${total}[ \n]+bytes")
    message(SEND_ERROR "no clear message for ${archive} + ${game} bytes: ${error}")
  endif()
endforeach()
