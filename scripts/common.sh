# Shared by ./run, ./test and .ci/run. These functions read no standard input and write only to standard error.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# How many compilers and tests run at once: PAL_JOBS, or one for each core.
jobs=${PAL_JOBS:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "PAL_JOBS is a number of jobs, not '$jobs'" >&2; exit 2; }

build_packages=(g++ cmake ninja-build ccache mold nlohmann-json3-dev libcli11-dev
  pkg-config libcurl4-openssl-dev libboost-dev libc-ares-dev libssl-dev ca-certificates)
test_packages=(libgtest-dev libgmock-dev python3-aiohttp dnsmasq-base openssl)
bench_packages=(libbenchmark-dev libpugixml-dev libphonenumber-dev time)
lint_packages=(clang-format-19 clang-tidy-19)

# Installs those of the given Debian packages that are missing. On other systems, bring them yourself.
install_packages() {
  command -v dpkg-query >/dev/null || return 0
  local package missing=() as_root=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  ((EUID == 0)) || as_root=(sudo)
  echo "Installing ${missing[*]}" >&2
  quietly "${as_root[@]}" apt-get update
  quietly "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Runs a command, and shows its output only when it fails.
quietly() {
  local output
  output=$("$@" 2>&1 </dev/null) || { echo "$output" >&2; return 1; }
}

# build PRESET [TARGET...]
build() {
  local preset=$1 folder=$root/build/$1
  shift
  if [[ ! -f $folder/build.ninja ]]; then
    echo "Building in build/$preset; the first time takes a few minutes" >&2
    quietly cmake -S "$root" --preset "$preset"
  fi
  quietly cmake --build "$folder" --parallel "$jobs" --target "${@:-all}"
}
