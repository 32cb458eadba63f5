# Sourced by scripts/fresh-check and scripts/package-check: throwaway minimal Debian 12 roots (debootstrap) with
# the host's /proc, /sys and /dev/pts bound in, removed with their mounts at exit. Needs root.
say() { echo "$fresh_name: $*"; }
die() { echo "$fresh_name: $*" >&2; exit 1; }
minutes() { awk -v s="$1" 'BEGIN { printf "%.1f", s / 60 }'; }

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot and mounts); run it as root or with sudo"
command -v unshare >/dev/null && command -v ip >/dev/null || die "needs unshare and ip (util-linux, iproute2)"

# The first source serving bookworm, one-line (sources.list) or deb822 (*.sources) form.
archive_from_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -r "$f" ] || continue
    awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
                       if ($(i + 1) == "bookworm") print $i }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -r "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
         { uri = ""; deb = 0; suite = 0
           for (n = 1; n <= NF; n++) {
             if ($n ~ /^Types:/ && $n ~ /[ \t]deb([ \t]|$)/) deb = 1
             if ($n ~ /^Suites:/ && $n ~ /[ \t]bookworm([ \t]|$)/) suite = 1
             if ($n ~ /^URIs:/) { split($n, w, /[ \t]+/); uri = w[2] } }
           if (deb && suite && uri != "") print uri }' "$f"
  done
}
archive="$(archive_from_sources | head -n 1)"
archive="${archive%/}"
[ -n "$archive" ] || die "no Debian 12 (bookworm) archive in this machine's apt sources"

export DEBIAN_FRONTEND=noninteractive
if ! command -v debootstrap >/dev/null; then
  say "installing debootstrap"
  { apt-get update -qq && apt-get install -y -qq --no-install-recommends debootstrap; } >/dev/null 2>&1 ||
    die "cannot install debootstrap: no network to the archive ($archive)?"
fi
probe() { if command -v curl >/dev/null; then curl -fsS --max-time 30 -o /dev/null "$1"; else wget -q -T 30 -t 1 -O /dev/null "$1"; fi; }
probe "$archive/dists/bookworm/Release" 2>/dev/null || die "the Debian archive $archive does not answer (no network?)"

fresh_roots=()
mounts=()
remove_roots() {
  local pid m r left
  for r in "${fresh_roots[@]}"; do
    # Whatever still runs inside the root (a stand-in, an X server) goes before its mounts.
    for pid in /proc/[0-9]*; do
      [ "$pid/root" -ef "$r" ] && kill -9 "${pid#/proc/}" 2>/dev/null
    done
  done
  for ((m = ${#mounts[@]} - 1; m >= 0; m--)); do
    umount "${mounts[m]}" 2>/dev/null || umount -l "${mounts[m]}" 2>/dev/null || true
  done
  for r in "${fresh_roots[@]}"; do
    left=0
    while read -r _ _ _ _ point _; do
      case "$point" in "$r"|"$r"/*) left=1 ;; esac
    done </proc/self/mountinfo
    if [ "$left" = 0 ]; then rm -rf --one-file-system "$r"; else echo "$fresh_name: $r still has mounts; not removed" >&2; fi
  done
}
trap remove_roots EXIT
trap 'exit 130' INT TERM

# step <name> <log> <command...>: runs it, prints "<name>: ok|failed (minutes)"; the status is its own.
step() {
  local name="$1" log="$2" t0=$(date +%s) rc=0
  shift 2
  "$@" >"$log" 2>&1 || rc=$?
  if [ "$rc" = 0 ]; then say "$name: ok ($(minutes $(($(date +%s) - t0))) min)"
  else say "$name: failed ($(minutes $(($(date +%s) - t0))) min; log $log)"; fi
  return "$rc"
}

# make_root <log>: a new minimal root; prints nothing, sets $made_root.
make_root() {
  made_root="$(mktemp -d /var/tmp/tenvora-fresh-root.XXXXXX)"
  chmod 0755 "$made_root"  # a root that other users can enter, as / is
  fresh_roots+=("$made_root")
  debootstrap --variant=minbase bookworm "$made_root" "$archive" >"$1" 2>&1 || die "debootstrap failed (log $1)"
  cp /etc/resolv.conf "$made_root/etc/resolv.conf"
  # No service starts inside the throwaway root when a package is installed.
  printf '#!/bin/sh\nexit 101\n' >"$made_root/usr/sbin/policy-rc.d" && chmod +x "$made_root/usr/sbin/policy-rc.d"
  local m
  for m in proc sys dev/pts; do
    mkdir -p "$made_root/$m"
    mount --bind "/$m" "$made_root/$m" || die "cannot bind-mount /$m"
    mounts+=("$made_root/$m")
  done
}

env_in_root=(env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8
  TERM=dumb DEBIAN_FRONTEND=noninteractive JOBS="${JOBS:-$(nproc)}")
# in_root <root> <script>
in_root() { chroot "$1" "${env_in_root[@]}" bash -c "$2"; }
# The tests and the application get a network namespace of their own (loopback only): other builds on this
# machine may hold the stand-in's fixed port or an X display.
in_root_isolated() {
  unshare --net -- bash -c 'ip link set lo up && exec chroot "$1" "${@:3}" bash -c "$2"' _ "$1" "$2" \
    "${env_in_root[@]}"
}
# in_root_isolated_port_held <root> <port> <script>: the same, with <port> of the namespace's loopback held by a
# program of this machine's (outside the root, so no tool of the root can name it), as another user's server would.
in_root_isolated_port_held() {
  unshare --net -- bash -c 'ip link set lo up
    perl -MIO::Socket::INET -e '"'"'my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => $ARGV[0], Listen => 5,
      ReuseAddr => 1) or die "cannot hold port $ARGV[0]: $!\n"; sleep 7200'"'"' "$2" & holder=$!
    for _ in $(seq 1 50); do (exec 3<>"/dev/tcp/127.0.0.1/$2") 2>/dev/null && break; sleep 0.1; done
    chroot "$1" "${@:4}" bash -c "$3"; rc=$?
    kill "$holder"; exit "$rc"' _ "$1" "$2" "$3" "${env_in_root[@]}"
}
# clone_head <root> <log>: the current commit as /root/tenvora, with git and ca-certificates installed.
clone_head() {
  local commit
  commit="$(git rev-parse HEAD)"
  step "git and ca-certificates" "$2.base" in_root "$1" \
    'apt-get update -qq && apt-get install -y -qq --no-install-recommends git ca-certificates' ||
    die "cannot install git and ca-certificates in the root (log $2.base)"
  git bundle create -q "$1/root/source.bundle" HEAD
  step "clone $commit" "$2" in_root "$1" \
    "git clone -q /root/source.bundle /root/tenvora && git -C /root/tenvora checkout -q $commit && rm /root/source.bundle" ||
    die "cannot clone the commit in the root (log $2)"
}
