# Sourced by scripts that look at a build: facts it settled, read from the headers that state them,
# so that no script keeps a copy of a payload's name or of the record layout.
# define_of HEADER NAME: the value of `#define NAME value` in HEADER, without quotes.
define_of() { sed -n "s/^#define $2 \"\{0,1\}\([^\" ]*\)\"\{0,1\}.*/\1/p" "$1"; }

# The names the payloads of the build in BUILD_DIR are installed under.
archive_name() { define_of "$1/generated/payload_names.h" ARCHIVE_FILE_NAME; }
game_executable_name() { define_of "$1/generated/payload_names.h" GAME_EXECUTABLE_FILE_NAME; }
