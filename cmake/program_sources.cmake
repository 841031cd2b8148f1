# The program's sources, by where they lie under PROGRAM_ROOT: a file belongs to the build by its
# folder. The logic is shared by every build; the platform layer's rooms (platform/<room>/) keep
# their Windows-free code in pure/, built for every machine and tested natively.
file(GLOB PROGRAM_LOGIC_SOURCES CONFIGURE_DEPENDS
     ${PROGRAM_ROOT}/app/*.cpp ${PROGRAM_ROOT}/patch/*.cpp ${PROGRAM_ROOT}/payloads/*.cpp)
file(GLOB PLATFORM_PURE_SOURCES CONFIGURE_DEPENDS ${PROGRAM_ROOT}/platform/*/pure/*.cpp)
