# Embeds files in the program image as read-only data through the assembler's .incbin, so even
# megabytes cost no generated source and no compile time.

# embed_file(TARGET SYMBOL FILE): SYMBOL is the first byte and SYMBOLEnd one past the last.
function(embed_file target symbol file)
  set(EMBED_SYMBOL ${symbol})
  set(EMBED_FILE ${file})
  set(EMBED_RECORD 0)
  _embed_source(${target} ${symbol} ${file})
endfunction()

# embed_record(TARGET SYMBOL FILE): SYMBOL is a byte-set record holding the file: a dimension
# count of 1, the byte count and the bytes, packed, at no particular alignment.
function(embed_record target symbol file)
  set(EMBED_SYMBOL ${symbol})
  set(EMBED_FILE ${file})
  set(EMBED_RECORD 1)
  _embed_source(${target} ${symbol} ${file})
endfunction()

function(_embed_source target symbol file)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/embed/${symbol}.S")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/embed.S.in" "${source}" @ONLY)
  set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${source}")
endfunction()
