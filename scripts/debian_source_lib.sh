# Sourced by the scripts that fetch Debian source packages for the Windows build.

# Makes `apt-get source` work: adds a deb-src entry for the same archive (and mirror) as the machine's own
# Debian packages, so this works behind any mirror the machine is set up with. $1 names a package the
# caller needs, to tell whether sources are already reachable.
velmora_debian_sources() {
  local probe=$1 uri suite components keyring
  apt-get source --print-uris -qq "$probe" >/dev/null 2>&1 && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "The Windows build needs the Debian source of $probe; run as root once to fetch it" >&2
    return 1
  fi
  read -r uri suite components < <(apt-get indextargets --format '$(CREATED_BY) $(ORIGIN) $(LABEL) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
    awk '$1 == "Packages" && $2 == "Debian" && $3 == "Debian" && $5 !~ /-/ { print $4, $5, $6; exit }')
  if [[ -z ${uri:-} ]]; then
    echo "No Debian package source is configured in apt; the Windows build needs one to fetch $probe" >&2
    return 1
  fi
  {
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: $suite"
    echo "Components: $components"
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    if [[ -f $keyring ]]; then echo "Signed-By: $keyring"; fi
  } >/etc/apt/sources.list.d/velmora-sources.sources
  apt-get -o DPkg::Lock::Timeout=600 update -qq
}
