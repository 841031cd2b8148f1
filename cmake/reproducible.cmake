# Releases are the same bytes whoever builds them, wherever the checkout lies and whenever: the
# linker writes no time stamp into a Windows program (0 instead of the clock), so the PE checksum
# it computes over the bytes comes out the same too. scripts/check-reproducible verifies it.
set(REPRODUCIBLE_LINK_OPTIONS -Wl,--no-insert-timestamp)
if(WIN32)
  add_link_options(${REPRODUCIBLE_LINK_OPTIONS})
endif()
