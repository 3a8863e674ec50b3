# shellcheck shell=bash
# Helpers shared by the project scripts.  Source this file from the repository
# root.

KEL_PACKAGES=(
  cmake ninja-build g++ pkg-config libgtest-dev qt6-base-dev
  libmariadb-dev mariadb-server mariadb-client libcurl4-openssl-dev
  libsimpleini-dev libcli11-dev libfmt-dev python3-pyftpdlib xvfb xauth
  dpkg-dev desktop-file-utils  # the Debian package: its dependencies and its test
)

_kel_missing_packages() {
  local p
  for p in "${KEL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
      printf '%s\n' "$p"
  done
}

# Installs whatever of KEL_PACKAGES is missing, with apt-get; stops the script
# when that cannot be done.
kel_install_deps() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "kel: not a Debian system; install these by hand: ${KEL_PACKAGES[*]}" >&2
    exit 1
  fi
  local missing
  mapfile -t missing < <(_kel_missing_packages)
  ((${#missing[@]} == 0)) && return 0

  local sudo=()
  if ((EUID != 0)); then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo=(sudo -n)
    else
      echo "kel: missing packages: ${missing[*]}" >&2
      echo "kel: not root and no password-less sudo; install them with:" >&2
      echo "    sudo apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "kel: installing ${missing[*]}" >&2
  if ! { "${sudo[@]}" apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
           --no-install-recommends "${missing[@]}" >/dev/null; }; then
    mapfile -t missing < <(_kel_missing_packages)
    echo "kel: apt-get failed; still missing: ${missing[*]}" >&2
    exit 1
  fi
  mapfile -t missing < <(_kel_missing_packages)
  if ((${#missing[@]} > 0)); then
    echo "kel: still missing after apt-get: ${missing[*]}" >&2
    exit 1
  fi
}

# The build folder: $KEL_BUILD_DIR, by default build/ in the repository.
kel_build_dir() {
  local dir=${KEL_BUILD_DIR:-build}
  [[ $dir == /* ]] || dir=$PWD/$dir
  printf '%s\n' "$dir"
}

# Configures and builds into kel_build_dir; extra arguments go to the
# configure step (-DKEL_BUILD_TESTS=ON ...).
kel_build() {
  local dir launcher=()
  dir=$(kel_build_dir)
  # Several checkouts of the project on one machine share compiled objects
  # when ccache is there; it is optional.
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  fi
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
  cmake --build "$dir"
}

# A TCP port that nothing listens on right now.
kel_free_port() {
  /usr/bin/python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

kel_random_password() {
  od -An -N12 -tx1 /dev/urandom | tr -d ' \n'
  echo
}
