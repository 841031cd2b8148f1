# The Windows program: the real platform layer, the resources and the executable.

# Code generation, each flag in one place. Every function and datum in a section of its own lets
# the linker drop what is unused. The program's own C++ has no exceptions and no run-time types.
# No function-local static is ever first reached by two threads at once (the main thread, the
# work thread and the digest's each reach their own), so none needs a guard, whose code alone
# would link in libstdc++'s exception support and demangler. Without exceptions nothing reads unwind tables:
# neither the program nor libjpeg carries them.
set(SECTION_FLAGS -ffunction-sections -fdata-sections)
set(NO_UNWIND_TABLES -fno-asynchronous-unwind-tables)
set(PROGRAM_CXX_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics ${NO_UNWIND_TABLES})
add_compile_options(${SECTION_FLAGS})

include(cmake/libjpeg.cmake)

# Every room's Windows code; the process's entry point goes into the program itself.
set(PROGRAM_ENTRY ${PROJECT_SOURCE_DIR}/platform/process/entry.cpp)
file(GLOB PLATFORM_WINDOWS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*/*.cpp)
list(REMOVE_ITEM PLATFORM_WINDOWS_SOURCES ${PROGRAM_ENTRY})
add_library(platform_windows STATIC $<TARGET_OBJECTS:platform_pure> ${PLATFORM_WINDOWS_SOURCES})
target_include_directories(platform_windows PUBLIC ${PROJECT_SOURCE_DIR})
# Windows 7 SP1 is the oldest system the program runs on: no newer API is linked by name.
target_compile_definitions(platform_windows PUBLIC STRICT WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601
                                                   WINVER=0x0601)
target_link_libraries(platform_windows PUBLIC release_format jpeg user32 gdi32 advapi32 uuid)
target_link_libraries(program_logic PUBLIC platform_windows)

# The generic program: everything but a game's release, which the release program writes into it
# (kit). Its only resource is the manifest.
add_executable(generic_program WIN32 ${PROGRAM_ENTRY} app/resources.rc)
set_target_properties(generic_program PROPERTIES OUTPUT_NAME generic-program)
target_link_libraries(generic_program PRIVATE program_logic)
# Stripped in every build: the release's sections go after the generic program's last, where
# symbols would lie. Its sections keep the linker's 512-byte file alignment; the release program
# places the payloads' section on a page of the file itself, so that it is mapped lazily.
target_link_options(generic_program PRIVATE -static -static-libgcc -static-libstdc++ -s
                    -Wl,--gc-sections)
foreach(target platform_pure platform_windows program_logic generic_program)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${PROGRAM_CXX_FLAGS}>)
endforeach()
set_source_files_properties(app/resources.rc PROPERTIES
  OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/app/app.manifest")

# The product, this game's release, made like any other.
include(cmake/payloads.cmake)
set(PRODUCT ${CMAKE_BINARY_DIR}/${THIS_GAME_OUTPUT})
release_of(BrindlemoorPatch ${DEFAULT_RELEASE_FILE} ${CMAKE_BINARY_DIR} ${THIS_GAME_OUTPUT})

# The release program as a Windows console program, for groups without a compiler (the kit).
add_subdirectory(kit release-program)
include(cmake/kit.cmake)

if(BUILD_TESTING)
  include(cmake/windows_tests.cmake)
endif()
