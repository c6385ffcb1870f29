# Libraries a cross build compiles itself, since the system's are for the build machine: pugixml and
# Google Benchmark from the Debian sources that scripts/windows_sources.sh unpacks.
set(VELMORA_CROSS_SOURCES ${PROJECT_SOURCE_DIR}/build/windows-sources
    CACHE PATH "Unpacked sources of the libraries a cross build compiles (scripts/windows_sources.sh)")
if(NOT EXISTS ${VELMORA_CROSS_SOURCES}/pugixml/CMakeLists.txt)
  message(FATAL_ERROR "pugixml sources not found in ${VELMORA_CROSS_SOURCES}: run scripts/windows_sources.sh")
endif()
set(BUILD_SHARED_LIBS OFF)
set(PUGIXML_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(PUGIXML_INSTALL OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELMORA_CROSS_SOURCES}/pugixml ${CMAKE_BINARY_DIR}/cross/pugixml EXCLUDE_FROM_ALL SYSTEM)

if(VELMORA_BUILD_BENCH AND EXISTS ${VELMORA_CROSS_SOURCES}/benchmark/CMakeLists.txt)
  set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VELMORA_CROSS_SOURCES}/benchmark ${CMAKE_BINARY_DIR}/cross/benchmark EXCLUDE_FROM_ALL SYSTEM)
endif()

# Boost's asio and Beast are header-only and portable, so the build machine's headers serve the cross build
# as well. They are linked into a folder of their own so that no other header of the build machine comes
# along.
find_path(VELMORA_HOST_BOOST_INCLUDE boost/asio.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
set(velmora_cross_boost ${CMAKE_BINARY_DIR}/cross/boost-include)
file(MAKE_DIRECTORY ${velmora_cross_boost})
file(CREATE_LINK ${VELMORA_HOST_BOOST_INCLUDE}/boost ${velmora_cross_boost}/boost SYMBOLIC)
set(VELMORA_BOOST_INCLUDE ${velmora_cross_boost} CACHE PATH "The folder that holds boost/asio.hpp" FORCE)

# nlohmann/json is header-only too; the tests read the JSON they check with it, on Windows as on Linux.
find_path(VELMORA_HOST_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
set(velmora_cross_nlohmann ${CMAKE_BINARY_DIR}/cross/nlohmann-include)
file(MAKE_DIRECTORY ${velmora_cross_nlohmann})
file(CREATE_LINK ${VELMORA_HOST_NLOHMANN_INCLUDE}/nlohmann ${velmora_cross_nlohmann}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${velmora_cross_nlohmann})

# libsodium for the release signatures: its portable C code (no CPU-specific paths), built as its own
# Windows project files build it, with the version header those carry.
set(velmora_sodium ${VELMORA_CROSS_SOURCES}/libsodium)
if(NOT EXISTS ${velmora_sodium}/src/libsodium/include/sodium.h)
  message(FATAL_ERROR "libsodium sources not found in ${VELMORA_CROSS_SOURCES}: run scripts/windows_sources.sh")
endif()
enable_language(C)
file(GLOB_RECURSE velmora_sodium_sources ${velmora_sodium}/src/libsodium/*.c)
add_library(velmora_cross_sodium STATIC EXCLUDE_FROM_ALL ${velmora_sodium_sources})
# sodium.h includes sodium/version.h, which the Windows project files keep in a folder of their own; it goes
# beside the other headers of the unpacked source.
configure_file(${velmora_sodium}/builds/msvc/version.h ${velmora_sodium}/src/libsodium/include/sodium/version.h
               COPYONLY)
target_include_directories(velmora_cross_sodium SYSTEM PUBLIC ${velmora_sodium}/src/libsodium/include)
target_include_directories(velmora_cross_sodium PRIVATE ${velmora_sodium}/src/libsodium/include/sodium)
target_compile_definitions(velmora_cross_sodium PUBLIC SODIUM_STATIC PRIVATE CONFIGURED=1 NATIVE_LITTLE_ENDIAN=1)
target_compile_options(velmora_cross_sodium PRIVATE -w)
target_link_libraries(velmora_cross_sodium PUBLIC advapi32)
set_target_properties(velmora_cross_sodium PROPERTIES C_STANDARD 99)

# Qt for Windows, built once per machine by scripts/windows_qt.sh into a cache outside the clone; the
# script links it at build/windows-qt. Its moc, rcc and uic are the build machine's own Qt's.
if(VELMORA_BUILD_GUI)
  set(VELMORA_WINDOWS_QT ${PROJECT_SOURCE_DIR}/build/windows-qt
      CACHE PATH "Qt for Windows (scripts/windows_qt.sh builds it and links it here)")
  if(NOT EXISTS ${VELMORA_WINDOWS_QT}/lib/cmake/Qt6/Qt6Config.cmake)
    message(FATAL_ERROR "No Qt for Windows in ${VELMORA_WINDOWS_QT}: run scripts/windows_qt.sh (once per machine), "
                        "or configure with -DVELMORA_BUILD_GUI=OFF")
  endif()
  file(REAL_PATH ${VELMORA_WINDOWS_QT} velmora_windows_qt)
  list(APPEND CMAKE_FIND_ROOT_PATH ${velmora_windows_qt})
  set(QT_HOST_PATH /usr CACHE PATH "The build machine's Qt, whose tools generate code")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The CMake files of the build machine's Qt")
  # Found here, at the top, so that every folder sees its targets: a static Qt's link rules name targets
  # (Qt6::Platform) in every program that links a library of ours built on Qt.
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test)
endif()
