# CLI11 parses the programs' command lines. It is header-only and portable, so the build machine's headers
# serve the cross build as well, linked into a folder of their own (as Boost's are) so that no other header
# of the build machine comes along. Targets that parse a command line link velmora_cli11.
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING)
  find_path(VELMORA_HOST_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
  set(velmora_cross_cli11 ${CMAKE_BINARY_DIR}/cross/cli11-include)
  file(MAKE_DIRECTORY ${velmora_cross_cli11})
  file(CREATE_LINK ${VELMORA_HOST_CLI11_INCLUDE}/CLI ${velmora_cross_cli11}/CLI SYMBOLIC)
  set(VELMORA_CLI11_INCLUDE ${velmora_cross_cli11} CACHE PATH "The folder that holds CLI/CLI.hpp" FORCE)
else()
  find_path(VELMORA_CLI11_INCLUDE CLI/CLI.hpp)
  if(NOT VELMORA_CLI11_INCLUDE)
    message(FATAL_ERROR "CLI11 not found (CLI/CLI.hpp): install libcli11-dev (scripts/setup.sh)")
  endif()
endif()

add_library(velmora_cli11 INTERFACE)
target_include_directories(velmora_cli11 SYSTEM INTERFACE ${VELMORA_CLI11_INCLUDE})
