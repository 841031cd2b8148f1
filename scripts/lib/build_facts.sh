# Sourced by scripts that look at a build: facts it settled, read from where they are stated, so
# that no script keeps a copy of a payload's name or of the record layout.
# define_of HEADER NAME: the value of `#define NAME value` in HEADER, without quotes.
define_of() { sed -n "s/^#define $2 \"\{0,1\}\([^\" ]*\)\"\{0,1\}.*/\1/p" "$1"; }

# release_value BUILD_DIR KEY: this game's value of KEY, from the build's copy of its release file.
release_value() {
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8"))[sys.argv[2]])' \
    "$1/defaults/release.json" "$2"
}

# The names the payloads of the build in BUILD_DIR are installed under, and the files they hold.
archive_name() { release_value "$1" archive_name; }
game_executable_name() { release_value "$1" game_executable_name; }
archive_file() { echo "$1/defaults/$(release_value "$1" archive)"; }
game_executable_file() { echo "$1/defaults/$(release_value "$1" game_executable)"; }
