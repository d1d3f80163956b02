#!/usr/bin/env bash
# Makes sure the Debian packages that DAYLO needs are installed.
#   scripts/deps.sh build   what building and running needs
#   scripts/deps.sh test    that, plus what the tests need (the benchmarks are built there too)
#   scripts/deps.sh bench   that, plus what `make bench` runs beside DAYLO
#   scripts/deps.sh deb     what building, plus what `make deb` packages with
# As root it installs what is missing (apt-get update, then apt-get install);
# otherwise it names the packages and stops.
set -euo pipefail

# libical-dev: the headers of libical, which reads and writes iCalendar (the library
# itself, libical3, comes with it and is loaded when a calendar is imported).
build_pkgs=(g++ cmake make pkg-config libncurses-dev ncurses-base libical-dev)
# What `make deb` builds the Debian package with (CPack's DEB generator): file tells it
# the program from the other files, dpkg-shlibdeps (dpkg-dev) computes the
# dependencies, gzip packs the manual page and the changelog. The tests check the
# package with lintian as well.
deb_pkgs=(dpkg-dev file gzip)
# cups-daemon and cups-client: a private scheduler for the printer tests (libcups2 comes
# with them; the program opens it only when printing); libcups2-dev: the header the
# tests hold the program's own declarations of libcups against. locales: the sources
# from which tests make the collation file names are sorted by and a non-UTF-8 locale.
# groff-base: renders the manual page in its test. lintian: checks the Debian package.
# ncurses-term: the descriptions of the terminal types the terminal tests try (putty
# and others beyond ncurses-base). python3-icalendar and radicale: an independent
# parser and a CalDAV server that the iCalendar export is held against; vdirsyncer
# syncs the notes' vdir of two program directories through that server.
# python3-recurring-ical-events: an independent reading of recurring series that
# the import's occurrences are held against. python3-holidays: the independent list
# the built-in countries' holidays are held against; ncal: the layout of weeks from
# Monday. xvfb, xterm, xdotool and screen: a real xterm on a virtual X server, keys typed
# into it, and GNU screen run inside it beside tmux.
test_pkgs=(libgtest-dev python3 tmux faketime procps clang libclang-rt-14-dev libbenchmark-dev util-linux ncurses-bin locales
           ncurses-term cups-daemon cups-client libcups2-dev groff-base lintian "${deb_pkgs[@]}" python3-icalendar
           radicale vdirsyncer python3-recurring-ical-events python3-holidays ncal
           xvfb xterm xdotool screen)
# calcurse is the other terminal calendar the benchmarks compare with; pyte reads the
# screens they write.
bench_pkgs=(calcurse python3-pyte)

want=("${build_pkgs[@]}")
case "${1:-build}" in
  test) want+=("${test_pkgs[@]}") ;;
  deb) want+=("${deb_pkgs[@]}") ;;
  bench) want+=("${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
esac

# The tests' locales, made where they are missing: one of a single-byte character set
# (the tests make one of their own with LOCPATH where this cannot be done), and the
# German and British ones whose country and first day of the week the tests read.
make_test_locale() {
  [[ ${1:-build} == test || ${1:-build} == bench ]] || return 0
  [[ $(id -u) -eq 0 ]] && command -v localedef >/dev/null || return 0
  local name have input charset listed
  have=$(locale -a 2>/dev/null)
  for name in en_US:ISO-8859-1:en_us.iso88591 de_DE:UTF-8:de_de.utf8 en_GB:UTF-8:en_gb.utf8; do
    IFS=: read -r input charset listed <<<"$name"
    grep -qix "$listed" <<<"$have" && continue
    localedef -i "$input" -f "$charset" "$input.$charset" 2>/dev/null || true
  done
}

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
  make_test_locale "${1:-build}"
  exit 0
fi

if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
  make_test_locale "${1:-build}"
else
  echo "DAYLO needs these packages: ${missing[*]}" >&2
  # sudo only where there is one: a fresh system has none.
  if command -v sudo >/dev/null; then
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  else
    echo "Install them as root with: apt-get install ${missing[*]}" >&2
  fi
  exit 1
fi
