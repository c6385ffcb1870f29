#!/usr/bin/env bash
# The libraries that the Windows build compiles itself, from the sources Debian ships: pugixml, Google
# Benchmark and libsodium (GoogleTest comes with the googletest package). Unpacked once into
# build/windows-sources/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(pugixml benchmark libsodium)
# libsodium is unpacked with Debian's patches, since its Debian revision carries a security fix.
patched=(libsodium)
target=build/windows-sources
mkdir -p "$target"

missing=()
for package in "${packages[@]}"; do
  [[ -f $target/$package/CMakeLists.txt || -f $target/$package/configure.ac ]] || missing+=("$package")
done
((${#missing[@]})) || exit 0

. scripts/debian_source_lib.sh
velmora_debian_sources "${missing[0]}"

download=$(mktemp -d)
trap 'rm -rf "$download"' EXIT
for package in "${missing[@]}"; do
  (cd "$download" && apt-get source --download-only -qq "$package" >/dev/null 2>&1)
  rm -rf "${target:?}/$package"
  if [[ " ${patched[*]} " == *" $package "* ]]; then
    (cd "$download" && dpkg-source --no-check -x "${package}"_*.dsc unpacked >/dev/null)
    mv "$download/unpacked" "$target/$package"
  else
    mkdir -p "$target/$package"
    tar -xzf "$download/${package}"_*.orig.tar.gz -C "$target/$package" --strip-components=1
  fi
  echo "Unpacked the Debian source of $package into $target/$package"
done
