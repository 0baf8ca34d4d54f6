# Debian packages the build, the tests and the demo need; sourced by the scripts.
PELVARO_DEPS=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-serialport-dev libgl-dev qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev libssl-dev zlib1g-dev libxlsxwriter-dev
    socat poppler-utils fonts-liberation fonts-dejavu-core
    clang-tidy-14 cppcheck python3 groff-base mandoc
    clang-14 libclang-rt-14-dev llvm-14
    debhelper lintian devscripts appstream systemd man-db
)
# What scripts/windows adds: the Windows compiler, Wine, the host Qt tools, GoogleTest's sources
# and the fonts it gives the offscreen platform.
PELVARO_WINDOWS_DEPS=(
    cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    libz-mingw-w64-dev
    wine wine64 qt6-base-dev-tools qt6-base-dev googletest xz-utils socat
    fonts-liberation fonts-dejavu-core nsis qt6-translations-l10n
)

# Installs whatever of the named packages (default PELVARO_DEPS) is missing; quiet when nothing is.
pelvaro_ensure_deps() {
    local missing=()
    local pkg wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${PELVARO_DEPS[@]}")
    for pkg in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq >/dev/null
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures and builds the tree into $1 (default build/) with Debian's build flags (hardened), so
# the programs the tests run are the ones the package test packs and checks.
pelvaro_build() {
    local dir=${1:-build}
    local flags=()
    if command -v dpkg-buildflags >/dev/null; then
        local get="env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get"
        flags=("-DCMAKE_CXX_FLAGS=$($get CPPFLAGS) $($get CXXFLAGS)"
               "-DCMAKE_EXE_LINKER_FLAGS=$($get LDFLAGS)" "-DCMAKE_SHARED_LINKER_FLAGS=$($get LDFLAGS)"
               "-DCMAKE_MODULE_LINKER_FLAGS=$($get LDFLAGS)")
    fi
    # Debian's library folder, as debhelper gives it: lumeno-cli's PDF module has its private folder there.
    if command -v dpkg-architecture >/dev/null; then
        flags+=("-DCMAKE_INSTALL_LIBDIR=lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)")
    fi
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
    cmake --build "$dir" -- -k 0
}
