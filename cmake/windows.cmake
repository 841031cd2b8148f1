# The Windows program: the real platform layer, the resources and the executable.

# Code generation, each flag in one place. Every function and datum in a section of its own lets
# the linker drop what is unused. The program's own C++ has no exceptions and no run-time types;
# it runs on one thread, so function-local statics need no guard, whose code alone would link in
# libstdc++'s exception support and demangler. Without exceptions nothing reads unwind tables:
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
target_link_libraries(platform_windows PUBLIC jpeg user32 gdi32)
target_link_libraries(program_logic PUBLIC platform_windows)

# The build refuses a picture or icon that is not of the expected form.
set(ASSETS_CHECKED "${CMAKE_BINARY_DIR}/assets-checked.stamp")
add_custom_command(OUTPUT "${ASSETS_CHECKED}"
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_assets.py
          "${BACKGROUND_PICTURE}" "${PROGRAM_ICON}"
  COMMAND ${CMAKE_COMMAND} -E touch "${ASSETS_CHECKED}"
  DEPENDS "${BACKGROUND_PICTURE}" "${PROGRAM_ICON}" ${PROJECT_SOURCE_DIR}/tools/check_assets.py
  COMMENT "Checking the background picture and the program icon")
add_custom_target(check_assets DEPENDS "${ASSETS_CHECKED}")

add_executable(BrindlemoorPatch WIN32 ${PROGRAM_ENTRY} app/resources.rc)
target_link_libraries(BrindlemoorPatch PRIVATE program_logic)
# Sections aligned in the file as in memory (4096) let Windows and Wine map the megabytes of
# payload lazily instead of reading them all at start; it costs some padding.
target_link_options(BrindlemoorPatch PRIVATE -static -static-libgcc -static-libstdc++
                    -Wl,--gc-sections -Wl,--file-alignment=4096)
foreach(target platform_pure platform_windows program_logic BrindlemoorPatch)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${PROGRAM_CXX_FLAGS}>)
endforeach()
set_source_files_properties(app/resources.rc PROPERTIES
  OBJECT_DEPENDS "${PROGRAM_ICON};${PROJECT_SOURCE_DIR}/app/app.manifest")
add_dependencies(BrindlemoorPatch check_assets)

if(BUILD_TESTING)
  include(cmake/windows_tests.cmake)
endif()
