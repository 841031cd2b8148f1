# cmake -DTOOL=... -DPROGRAM=... -DDEFAULTS=... -DRECORD=... -DRELEASE_FILE=... -DFOLDER=...
#       -DWARNINGS=... -P make_release.cmake
# Makes a release with the release program as release_of (cmake/payloads.cmake) asks, printing
# what it prints, and keeps what it printed on standard error (its warnings, where it made the
# release) in WARNINGS, for the test that the build's own releases draw none.
execute_process(
  COMMAND ${TOOL} --program ${PROGRAM} --defaults ${DEFAULTS} --record ${RECORD} ${RELEASE_FILE}
          ${FOLDER}
  RESULT_VARIABLE result
  ERROR_VARIABLE errors)
file(WRITE ${WARNINGS} "${errors}")
string(STRIP "${errors}" shown)
if(shown)
  message(NOTICE "${shown}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the release program failed (${result}) on ${RELEASE_FILE}")
endif()
