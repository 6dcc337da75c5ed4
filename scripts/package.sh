#!/usr/bin/env bash
# Builds the .deb (build/default/korvale_<version>-<revision>_<arch>.deb) and proves it: Debian's
# checker, lintian, finds no error and no warning in it; its desktop entry and AppStream metainfo
# validate; installed, it has the korvale-decode service (its unit verified by systemd-analyze, its
# user made, its settings file a conffile), its korvale-decode decodes the bundled sample, man(1)
# reads its man pages without a warning and the bash completion completes options, their values
# and devices. Then it removes the package again, so that the machine is left as it was (but for
# the service's user, which stays as a removed package's users do).
# scripts/package.sh arm64 makes build/arm64's package for a Raspberry Pi (scripts/test.sh arm64
# has built it): the same lintian check, then its korvale-decode, unpacked, decodes the sample
# under qemu-aarch64; a package of another architecture is not installed here.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
build=build/$preset
fail() {
  echo "package.sh: $*" >&2
  exit 1
}
case $preset in
  default) architecture=$(dpkg --print-architecture) ;;
  arm64) architecture=arm64 ;;
  *) fail "usage: package.sh [default|arm64]" ;;
esac
scripts/install-deps.sh dpkg-dev desktop-file-utils appstream man-db bash-completion lintian systemd
scripts/build.sh "$preset"
rm -f "$build"/korvale_*.deb
# dpkg-shlibdeps finds the dependencies among the libraries of the package's architecture.
(cd "$build" && DEB_HOST_ARCH=$architecture cpack -G DEB)
package=$(echo "$build"/korvale_*.deb)
dpkg-deb --info "$package"
dpkg-deb --contents "$package"

# Nothing of the test suites and benchmarks belongs in the package.
! dpkg-deb --contents "$package" | grep -E 'test|bench|fuzz' || fail "test or benchmark files in the package"

# Debian's own checker: an error or a warning fails the package (info and pedantic notes do not).
lintian --info --display-info --fail-on error,warning "$package" || fail "lintian finds errors or warnings in $package"

if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
  unpacked=$(mktemp -d)
  trap 'rm -rf "$unpacked"' EXIT
  dpkg-deb --extract "$package" "$unpacked"
  file -b "$unpacked/usr/bin/korvale-decode" | grep -q 'ARM aarch64' || fail "$package holds no arm64 korvale-decode"
  qemu-aarch64 "$unpacked/usr/bin/korvale-decode" --no-log "$build/samples/korvale-sample.flac" | tee "$build/package-decode.txt"
  diff <(cut -d' ' -f2 "$build/package-decode.txt") "$build/samples/korvale-sample.frames" ||
    fail "the packaged korvale-decode did not print the sample's frames under qemu"
  echo "package.sh: $package builds and its korvale-decode decodes the sample under qemu"
  exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
files=$(mktemp -d) # for the completion's checks
trap 'rm -rf "$files"; "${sudo[@]}" apt-get purge -y korvale' EXIT # its settings file too
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "./$package"

desktop-file-validate /usr/share/applications/com.brellmoor.korvale.desktop
appstreamcli validate --no-net /usr/share/metainfo/com.brellmoor.korvale.metainfo.xml

# The service: its unit, the sysusers.d file whose user the postinst made (in the group audio)
# and the settings file, a conffile; the installed unit passes systemd-analyze verify as it is,
# naming the installed program and man page.
for file in /usr/lib/systemd/system/korvale-decode.service /usr/lib/sysusers.d/korvale.conf /etc/korvale/korvale-decode.conf; do
  [ -f "$file" ] || fail "the package installs no $file"
done
dpkg-query --showformat='${Conffiles}\n' --show korvale | grep -q '^ /etc/korvale/korvale-decode.conf ' ||
  fail "/etc/korvale/korvale-decode.conf is not a conffile"
id -nG korvale | tr ' ' '\n' | grep -qx audio || fail "the postinst made no user korvale in the group audio"
verified=$(systemd-analyze verify --recursive-errors=no /usr/lib/systemd/system/korvale-decode.service 2>&1) &&
  ! grep -q korvale-decode <<<"$verified" || fail "systemd-analyze verify korvale-decode.service: $verified"
grep -qx 'ExecStart=/usr/bin/korvale-decode --config /etc/korvale/korvale-decode.conf' \
  /usr/lib/systemd/system/korvale-decode.service || fail "the unit does not start /usr/bin/korvale-decode with its settings"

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

# The completion comes from the program's --help and knows the values of the options that take
# one of a few words, where a file or a directory goes, and korvale-decode's capture devices.
# Each word is split as readline splits it, a colon a word of its own ("alsa:" is "alsa" ":");
# what follows the last colon of a word is what completion replaces.
completions() {
  bash -c 'source /usr/share/bash-completion/bash_completion
           __load_completion "$1" || exit 1
           compopt() { :; } # bash takes its options only from a completion it runs itself
           COMP_WORDS=()
           for word in "$@"; do
             while [[ $word == *:* ]]; do
               [ -z "${word%%:*}" ] || COMP_WORDS+=("${word%%:*}")
               COMP_WORDS+=(":")
               word=${word#*:}
             done
             [[ -z $word && ${COMP_WORDS[-1]-} == ":" ]] || COMP_WORDS+=("$word")
           done
           COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           "$(complete -p "$1" | sed -E "s/.*-F ([^ ]+) .*/\1/")" "$1" "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
           printf "%s\n" "${COMPREPLY[@]}"' bash "$@"
}
expect_completions() {
  local expected=$1
  shift
  [ "$(completions "$@" | sort | tr '\n' ' ')" = "$expected" ] ||
    fail "completing '$*' gives '$(completions "$@" | sort | tr '\n' ' ')', not '$expected'"
}
expect_completions "--clock " korvale-decode --cl
expect_completions "audio system " korvale-decode --clock ''
expect_completions "file " korvale-decode --start-time f
expect_completions "--limit " korvale-decode --lim
expect_completions "--silence " korvale-decode --sil
expect_completions "--verbose --version " korvale-tone --ver
expect_completions "en zh " korvale --language ''
expect_completions "flac " korvale-tone --format f
expect_completions "mqtt:// mqtts:// " korvale --mqtt m
# Files and directories: the chart's formats for korvale-plot -o, directories for --log-dir.
mkdir "$files/logs"
touch "$files/chart.png" "$files/chart.svg" "$files/chart.txt"
expect_completions "$files/chart.png $files/chart.svg " korvale-plot -o "$files/ch"
expect_completions "$files/chart.png $files/chart.svg $files/chart.txt " korvale-decode --spectrum "$files/ch"
expect_completions "$files/logs " korvale-decode --log-dir "$files/"
# A capture device (ALSA's file plugin, reading zeros), listed by korvale-decode --list-devices:
# "alsa:" and "wavein:" complete to its name and number, a begun "al" to the whole input.
cat >"$files/asound.conf" <<'END'
pcm.!default { type file; slave.pcm "null"; file "/dev/null"; infile "/dev/zero"; format "raw"; hint { show on; description "Test capture" } }
pcm.null { type null }
END
export ALSA_CONFIG_PATH=$files/asound.conf
# Each device's line is followed by what it can record.
listed=$(/usr/bin/korvale-decode --list-devices)
[ "$(head -n 1 <<<"$listed")" = "0: Test capture (default)" ] || fail "the test capture device is not listed: $listed"
[[ "$(sed -n 2p <<<"$listed")" == "   records "*" channels, "*" Hz" ]] || fail "what the test device records is not listed: $listed"
expect_completions "default " korvale-decode alsa:
expect_completions "default " korvale-decode alsa:d
expect_completions "0 " korvale-decode wavein:
(cd "$files" && expect_completions "alsa:default " korvale-decode al)
unset ALSA_CONFIG_PATH
echo "package.sh: $package builds, installs and works"
