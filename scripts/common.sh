# Shared by the scripts: package installation and build settings.
# Sourced, not run.

KESTREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Installs whatever of scripts/packages.txt is missing. As root it runs apt-get;
# otherwise it prints the exact command and stops.
kestrel_install_packages() {
    local missing=()
    local pkg
    while read -r pkg; do
        pkg="${pkg%%#*}"
        pkg="${pkg//[[:space:]]/}"
        [ -z "$pkg" ] && continue
        dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
    done < "$KESTREL_ROOT/scripts/packages.txt"
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y --no-install-recommends "${missing[@]}"
    else
        echo "missing packages; install them with:"
        echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}"
        exit 1
    fi
}

# ccache hits in a fresh clone only when paths are taken relative to the tree.
export CCACHE_BASEDIR="$KESTREL_ROOT"
export CCACHE_NOHASHDIR=1

kestrel_jobs() { nproc 2>/dev/null || echo 4; }

# Configures (once) and builds one flavour. $1 build dir, then cmake options.
kestrel_build() {
    local dir="$1"; shift
    cmake -S "$KESTREL_ROOT" -B "$KESTREL_ROOT/$dir" -G Ninja "$@" >/dev/null
    cmake --build "$KESTREL_ROOT/$dir" -j "$(kestrel_jobs)"
}

# Configures (once) and builds only the named targets. $1 build dir, then
# cmake options, then -- and the targets.
kestrel_build_targets() {
    local dir="$1"; shift
    local options=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
    shift
    cmake -S "$KESTREL_ROOT" -B "$KESTREL_ROOT/$dir" -G Ninja "${options[@]}" >/dev/null
    cmake --build "$KESTREL_ROOT/$dir" -j "$(kestrel_jobs)" --target "$@"
}
