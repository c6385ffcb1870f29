#!/usr/bin/env bash
# Qt for Windows (x86-64, MinGW-w64), built once per machine from Debian's own qt6-base source: static
# libraries and runtime, only the modules and features the dashboard and its window tests use. It goes into
# a cache outside the clone, so that fresh clones (as CI makes every run) find it:
#   ${XDG_CACHE_HOME:-~/.cache}/velmora/qt-windows-<Qt version>-<hash of the build options>
# and is built only when that folder is absent or unfinished. build/windows-qt links to it; the windows
# preset finds Qt there. Remove the cache folder to force a rebuild, or to free its space.
# Environment: VELMORA_QT_JOBS (parallel jobs, default: all cores), VELMORA_QT_CACHE (cache root).
set -euo pipefail
cd "$(dirname "$0")/.."

host_cmake=/usr/lib/x86_64-linux-gnu/cmake
# The host Qt's moc, rcc and uic generate the code, so the Windows Qt must be the very same version.
version=$(sed -n 's/^set(PACKAGE_VERSION "\([0-9.]*\)").*/\1/p' "$host_cmake/Qt6/Qt6ConfigVersionImpl.cmake" 2>/dev/null ||
  true)
if [[ -z $version ]]; then
  echo "The host Qt 6 development files are missing (qt6-base-dev); scripts/setup.sh installs them" >&2
  exit 1
fi

toolchain='set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)'

options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DFEATURE_static_runtime=ON
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR="$host_cmake"
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  # Modules: Core, Gui, Widgets and Network for the dashboard; Test for its window tests.
  -DFEATURE_sql=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_testlib=ON
  # FEATURE_opengl=OFF would leave dynamic OpenGL on, which the Windows platform plugin then fails on.
  -DINPUT_opengl=no
  -DFEATURE_vulkan=OFF
  # Debian's source leaves out the third-party tablet code.
  -DFEATURE_tabletevent=OFF
  # Only the Direct2D platform plugin; DirectWrite stays for the fonts.
  -DFEATURE_direct2d1_1=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF
  # What the dashboard never shows; left out, the first build is shorter.
  -DFEATURE_graphicsview=OFF
  -DFEATURE_pdf=OFF
  -DFEATURE_movie=OFF
  -DFEATURE_textodfwriter=OFF
  -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_undocommand=OFF
  -DFEATURE_undostack=OFF
  -DFEATURE_undogroup=OFF
  -DFEATURE_undoview=OFF
  -DFEATURE_colordialog=OFF
  -DFEATURE_fontdialog=OFF
  -DFEATURE_fontcombobox=OFF
  -DFEATURE_wizard=OFF
  -DFEATURE_calendarwidget=OFF
  -DFEATURE_datetimeedit=OFF
  -DFEATURE_mdiarea=OFF
  -DFEATURE_columnview=OFF
  -DFEATURE_toolbox=OFF
  -DFEATURE_lcdnumber=OFF
  -DFEATURE_dial=OFF
  -DFEATURE_keysequenceedit=OFF
  -DFEATURE_syntaxhighlighter=OFF
  -DFEATURE_sharedmemory=OFF
  -DFEATURE_systemsemaphore=OFF
  -DFEATURE_networkdiskcache=OFF
  -DFEATURE_dnslookup=OFF
  -DFEATURE_localserver=OFF
  -DFEATURE_pkg_config=OFF
  -DFEATURE_glib=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_fontconfig=OFF
  -DFEATURE_zstd=OFF
  # Qt's own copies of these, built into the static libraries.
  -DFEATURE_png=ON
  -DFEATURE_system_png=OFF
  # Windows draws the text itself (GDI, DirectWrite); FreeType would only serve a font engine chosen by hand.
  -DFEATURE_freetype=OFF
  -DFEATURE_harfbuzz=ON
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_doubleconversion=OFF
  # TLS through Windows' own schannel.
  -DFEATURE_schannel=ON
  -DFEATURE_openssl=OFF
)

hash=$(printf '%s\n' "$toolchain" "${options[@]}" | sha256sum | cut -c1-12)
cache_root=${VELMORA_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora}
prefix=$cache_root/qt-windows-$version-$hash
complete=$prefix/.velmora-complete

link_build_folder() {
  mkdir -p build
  ln -sfn "$prefix" build/windows-qt
}

if [[ -f $complete ]]; then
  link_build_folder
  echo "Qt $version for Windows is ready in $prefix"
  exit 0
fi

mkdir -p "$cache_root"
# Two runs at once (a developer's and a test run) build once: the second waits and then finds it done.
exec 9>"$cache_root/qt-windows.lock"
if ! flock -n 9; then
  echo "Waiting for the build of Qt for Windows that is under way"
  flock 9
fi
if [[ -f $complete ]]; then
  link_build_folder
  echo "Qt $version for Windows is ready in $prefix"
  exit 0
fi

. scripts/debian_source_lib.sh

# The work folder stays until Qt is installed: a build that was stopped goes on where it stopped.
work=$cache_root/qt-windows-$version-$hash.work
rm -rf "$prefix"
started=$SECONDS
if [[ -f $work/build/build.ninja && -f $work/source-version ]]; then
  source_version=$(cat "$work/source-version")
  echo "Going on with the build of Qt $version for Windows into $prefix"
else
  velmora_debian_sources qt6-base
  rm -rf "$work"
  mkdir -p "$work"
  echo "Building Qt $version for Windows into $prefix (about an hour of CPU time; once per machine)"
  (cd "$work" && apt-get source --download-only -qq qt6-base >/dev/null)
  source_version=$(cd "$work" && ls qt6-base_*.dsc | sed 's/^qt6-base_\(.*\)\.dsc$/\1/')
  if [[ ${source_version%%+*} != "$version" ]]; then
    echo "Debian's qt6-base source is $source_version but the host Qt is $version; update the host Qt" >&2
    exit 1
  fi
  # dpkg-source applies Debian's patches (its security fixes among them).
  (cd "$work" && dpkg-source --no-check -x qt6-base_*.dsc source >/dev/null)
  rm -f "$work"/qt6-base_*
  printf '%s\n' "$toolchain" >"$work/toolchain.cmake"
  cmake -S "$work/source" -B "$work/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" \
    >"$work/configure.log" 2>&1 || {
    tail -n 60 "$work/configure.log" >&2
    rm -rf "$work/build"
    echo "Configuring Qt for Windows failed" >&2
    exit 1
  }
  echo "$source_version" >"$work/source-version"
fi
cmake --build "$work/build" -j "${VELMORA_QT_JOBS:-$(nproc)}" >"$work/build.log" 2>&1 || {
  grep -B2 -A20 -m3 'FAILED:' "$work/build.log" >&2 || tail -n 60 "$work/build.log" >&2
  echo "Building Qt for Windows failed" >&2
  exit 1
}
cmake --install "$work/build" >"$work/install.log" 2>&1 || {
  tail -n 40 "$work/install.log" >&2
  echo "Installing Qt for Windows failed" >&2
  exit 1
}
printf 'qt6-base %s\n' "$source_version" >"$complete"
rm -rf "$work"
link_build_folder
echo "Qt $version for Windows built in $(((SECONDS - started) / 60)) minutes: $prefix ($(du -sh "$prefix" | cut -f1))"
