# Sourced by scripts/test and scripts/run (from the repository top): the one Debug configuration of build/
# (unity batches, tests on, warnings as errors), so both share the build directory and neither redoes the
# other's work. JOBS=<n> limits the parallel jobs (default: every core).
# ccache (when present) may reuse objects compiled against the precompiled headers.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
jobs="${JOBS:-$(nproc)}"
configure_debug_build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTENVORA_BUILD_TESTS=ON -DTENVORA_UNITY=ON -DTENVORA_PCH=OFF \
    -DTENVORA_WERROR=ON >/dev/null
}
