# libjpeg-turbo from Debian's source package (fetched by scripts/bootstrap), built static for the
# target: the jpeg-static library only, no SIMD, no TurboJPEG API. It is compiled as the program
# is (the build type's flags, -Os for the product; SECTION_FLAGS and NO_UNWIND_TABLES from
# windows.cmake), without the JPEGMEM environment variable (NO_GETENV) and with the system's
# plain printf for its messages instead of mingw's own: the decoder needs neither. The fuzzing
# build (tests/fuzz) builds it natively with its compiler and LIBJPEG_EXTRA_FLAGS, its sanitizers
# and coverage, so that the fuzzer sees into the decoder.
include(ExternalProject)

set(LIBJPEG_TARBALL "${CMAKE_CURRENT_LIST_DIR}/../.deps/libjpeg-turbo_2.1.5.orig.tar.gz")
set(LIBJPEG_SHA256 254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c)
if(NOT EXISTS "${LIBJPEG_TARBALL}")
  message(FATAL_ERROR "${LIBJPEG_TARBALL} is missing: run scripts/bootstrap first")
endif()

set(LIBJPEG_SOURCE "${CMAKE_BINARY_DIR}/libjpeg-turbo/src")
set(LIBJPEG_BINARY "${CMAKE_BINARY_DIR}/libjpeg-turbo/build")
string(TOUPPER "${CMAKE_BUILD_TYPE}" LIBJPEG_CONFIG)
list(JOIN SECTION_FLAGS " " LIBJPEG_C_FLAGS)
list(JOIN NO_UNWIND_TABLES " " LIBJPEG_NO_UNWIND)
set(LIBJPEG_ARGS
  -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
  "-DCMAKE_C_FLAGS_${LIBJPEG_CONFIG}=${CMAKE_C_FLAGS_${LIBJPEG_CONFIG}}"
  "-DCMAKE_C_FLAGS=${LIBJPEG_C_FLAGS} ${LIBJPEG_NO_UNWIND} ${LIBJPEG_EXTRA_FLAGS} -DNO_GETENV -D__USE_MINGW_ANSI_STDIO=0"
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF
  -DWITH_ARITH_ENC=OFF -DWITH_ARITH_DEC=OFF -DWITH_SIMD=OFF -DREQUIRE_SIMD=OFF
  -DCMAKE_INSTALL_PREFIX=${CMAKE_BINARY_DIR}/libjpeg-turbo/install
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
if(CMAKE_TOOLCHAIN_FILE)
  list(APPEND LIBJPEG_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
else()
  list(APPEND LIBJPEG_ARGS -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER})
endif()

ExternalProject_Add(libjpeg_turbo
  URL "${LIBJPEG_TARBALL}"
  URL_HASH SHA256=${LIBJPEG_SHA256}
  DOWNLOAD_EXTRACT_TIMESTAMP TRUE
  SOURCE_DIR "${LIBJPEG_SOURCE}"
  BINARY_DIR "${LIBJPEG_BINARY}"
  CMAKE_ARGS ${LIBJPEG_ARGS}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target jpeg-static
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS "${LIBJPEG_BINARY}/libjpeg.a")

file(MAKE_DIRECTORY "${LIBJPEG_SOURCE}" "${LIBJPEG_BINARY}")
add_library(jpeg STATIC IMPORTED GLOBAL)
set_target_properties(jpeg PROPERTIES
  IMPORTED_LOCATION "${LIBJPEG_BINARY}/libjpeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${LIBJPEG_SOURCE};${LIBJPEG_BINARY}")
add_dependencies(jpeg libjpeg_turbo)
