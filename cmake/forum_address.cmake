# The forum button hands FORUM_ADDRESS to the shell, so nothing but a plain host name may follow
# the scheme: no port, path, query or user part that could make it open something else.
# Also runs as a script: cmake -DFORUM_ADDRESS=... -P cmake/forum_address.cmake
function(check_forum_address address)
  set(label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
  if(NOT address MATCHES "^https?://${label}(\\.${label})*$")
    message(FATAL_ERROR "FORUM_ADDRESS \"${address}\" is not http:// or https:// followed by a "
                        "host name only (letters, digits, hyphens and dots; no port, path, query "
                        "or user part), e.g. https://forum.example.org")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  check_forum_address("${FORUM_ADDRESS}")
endif()
