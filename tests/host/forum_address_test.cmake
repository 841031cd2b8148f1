# Runs the forum address check on addresses it must take and addresses it must refuse.
set(accepted https://forum.example.org http://example.org https://bbs.corvale-han.example.org
    http://a1.b2.example)
set(refused "" example.org ftp://example.org https:// https://example.org/ https://example.org/bbs
    "https://example.org:8080" "https://user@example.org" "https://example.org?x=1"
    "https://exa mple.org" "https://-bad.example.org" "https://bad-.example.org"
    "https://example..org" "https://.example.org" "https://example.org." "javascript://x"
    "https://example.org\"&calc")
set(failures 0)
foreach(address IN LISTS accepted refused)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DFORUM_ADDRESS=${address}" -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
  list(FIND accepted "${address}" expected_ok)
  if(expected_ok GREATER -1 AND NOT result EQUAL 0)
    message(SEND_ERROR "refused a good address: ${address}: ${error}")
  elseif(expected_ok EQUAL -1 AND result EQUAL 0)
    message(SEND_ERROR "accepted a bad address: ${address}")
  elseif(expected_ok EQUAL -1 AND NOT error MATCHES "host[ \n]+name[ \n]+only")
    message(SEND_ERROR "no clear message for ${address}: ${error}")
  endif()
endforeach()
