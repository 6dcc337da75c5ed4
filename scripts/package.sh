#!/usr/bin/env bash
# Builds the .deb (build/default/korvale_<version>-<revision>_<arch>.deb) and proves it: Debian's
# checker, lintian, finds no error and no warning in it; it validates its desktop entry and
# AppStream metainfo, installs it, decodes the bundled sample with the
# installed korvale-decode, reads the man pages and tries the bash completion; then removes the
# package again, so that the machine is left as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/default
fail() {
  echo "package.sh: $*" >&2
  exit 1
}
scripts/install-deps.sh dpkg-dev desktop-file-utils appstream man-db bash-completion lintian
cmake --preset default -DKORVALE_WERROR=ON >/dev/null
cmake --build --preset default
rm -f "$build"/korvale_*.deb
(cd "$build" && cpack -G DEB)
package=$(echo "$build"/korvale_*.deb)
dpkg-deb --info "$package"
dpkg-deb --contents "$package"

# Nothing of the test suites and benchmarks belongs in the package.
! dpkg-deb --contents "$package" | grep -E 'test|bench|fuzz' || fail "test or benchmark files in the package"

# Debian's own checker: an error or a warning fails the package (info and pedantic notes do not).
lintian --info --display-info --fail-on error,warning "$package" || fail "lintian finds errors or warnings in $package"

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
trap '"${sudo[@]}" apt-get remove -y korvale' EXIT
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "./$package"

desktop-file-validate /usr/share/applications/com.brellmoor.korvale.desktop
appstreamcli validate --no-net /usr/share/metainfo/com.brellmoor.korvale.metainfo.xml

# The installed decoder finds the sample's eight frames, in order.
/usr/bin/korvale-decode --no-log "$build/samples/korvale-sample.flac" | tee "$build/package-decode.txt"
diff <(cut -d' ' -f2 "$build/package-decode.txt") "$build/samples/korvale-sample.frames" ||
  fail "the installed korvale-decode did not print the sample's frames"

for program in korvale korvale-decode korvale-tone korvale-plot; do
  "/usr/bin/$program" --version
  # man(1) finds each page; groff has nothing to warn about in it.
  page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings "$program" 2>"$build/package-man.err") && [ ! -s "$build/package-man.err" ] ||
    fail "man $program: $(cat "$build/package-man.err")"
  grep -q -- '--version' <<<"$page" || fail "man $program shows no options"
done

# The completion comes from the program's --help and knows the values of --clock and the
# word --start-time takes.
completions() {
  bash -c 'source /usr/share/bash-completion/bash_completion
           __load_completion "$1" || exit 1
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           "$(complete -p "$1" | sed -E "s/.*-F ([^ ]+) .*/\1/")" "$1" "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
           printf "%s\n" "${COMPREPLY[@]}"' bash "$@"
}
[ "$(completions korvale-decode --cl)" = "--clock" ] || fail "no completion of korvale-decode --cl"
[ "$(completions korvale-decode --clock '' | sort | tr '\n' ' ')" = "audio system " ] ||
  fail "no completion of the values of korvale-decode --clock"
[ "$(completions korvale-decode --start-time f)" = "file" ] ||
  fail "no completion of korvale-decode --start-time file"
[ "$(completions korvale-tone --ver)" = "--verbose
--version" ] || fail "no completion of korvale-tone --ver"
echo "package.sh: $package builds, installs and works"
