# Sourced by scripts that build the fuzzing harnesses (tests/fuzz) with clang into build/fuzz.
fuzz_build_dir=build/fuzz

# fuzz_build: configures and builds the harnesses; its output goes to build/fuzz-log.txt, shown
# when it fails.
fuzz_build() {
  local log=$fuzz_build_dir-log.txt
  mkdir -p "$fuzz_build_dir"
  { cmake -S tests/fuzz -B "$fuzz_build_dir" -G Ninja -DCMAKE_BUILD_TYPE= \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ &&
    cmake --build "$fuzz_build_dir" -j8; } >"$log" 2>&1 ||
    { tail -n 30 "$log" >&2; echo "fuzz: building the harnesses failed ($log)" >&2; return 1; }
}
