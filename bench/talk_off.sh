#!/usr/bin/env bash
# The talk-off evaluation: speaks the speech corpus with espeak-ng (several voices, speeds and
# pitches, texts of our own, the same audio on every run), renders the instrument corpus
# (bench/talk_off_midi's score, the same on every run) with fluidsynth and General MIDI's FluidR3
# SoundFont, then runs bench/talk_off_table over them and over its own DTMF conditions, music and
# noise, with SpanDSP's receiver (bench/spandsp_dtmf.c) beside ours, and prints the table and
# what the guard costs a block (bench/analysis_bench).
#   bench/talk_off.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh espeak-ng fluidsynth fluid-soundfont-gm libspandsp-dev
cmake --preset default >/dev/null
cmake --build --preset default --target talk_off_table talk_off_midi analysis_bench >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvale-talk-off.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
peer=$scratch/spandsp_dtmf
# shellcheck disable=SC2046 # pkg-config's flags are words
cc -O2 -o "$peer" bench/spandsp_dtmf.c $(pkg-config --cflags --libs spandsp sndfile soxr)

# Eleven minutes of flutes, whistles, organs and leads in octaves 5 and 6, of which the first ten
# count, rendered at 22050 Hz (fluidsynth's default gain: no sample clips) and halved to 11025 Hz
# by the table's reader, as the speech is.
build/default/bench/talk_off_midi "$scratch/instruments.mid"
fluidsynth -n -i -q -g 0.2 -r 22050 -F "$scratch/instruments.wav" /usr/share/sounds/sf2/FluidR3_GM.sf2 \
  "$scratch/instruments.mid" >/dev/null

cat >"$scratch/en.txt" <<'EOF'
The repeater on the hill carries more than telemetry. Most of the day it relays ordinary voice
traffic: hikers asking about the weather on the ridge, a farmer calling his neighbour about a
broken gate, the weekly net where operators check in one after another and read out their
signal reports. Between those voices, every few minutes, the station at the summit sends a short
burst of tones that tells us the temperature of its amplifier, the power it puts into the
antenna and how strongly it hears the valley.

A receiver that listens to this channel must tell the two apart. A sung note, a whistle or the
hum of a motor can look like a pair of tones for a fraction of a second, and a single wrong key
inside a frame turns a good reading into nonsense. The tones themselves, on the other hand,
arrive weakened, shifted and buried in noise, so the receiver cannot simply ask for a perfect
signal.

Numbers help. Seven, eight, nine and zero are spoken here on purpose, as are the letters A, B,
C and D, because a voice reading numbers is exactly what a telemetry channel hears when an
operator reads a frame aloud. Forty two degrees. One hundred and sixty watts. Minus ninety eight
decibels relative to one milliwatt. Star, hash, one, three, five.

When the weather turns, the traffic changes. Long calls, hurried questions and laughter fill the
channel. Someone sings along to the radio in a truck; somebody else tests a new microphone by
counting slowly to ten. The station keeps sending its frames through all of it, every seven
seconds, without ever waiting for silence.
EOF
cat >"$scratch/de.txt" <<'EOF'
Der Umsetzer auf dem Berg überträgt nicht nur Messwerte. Den größten Teil des Tages hören wir
dort ganz gewöhnliche Gespräche: Wanderer fragen nach dem Wetter am Grat, ein Bauer ruft seinen
Nachbarn wegen eines kaputten Zauns, und am Abend melden sich die Funkamateure nacheinander in
der wöchentlichen Runde. Zwischen diesen Stimmen sendet die Station alle paar Minuten eine kurze
Folge von Tönen, die uns die Temperatur des Verstärkers, die Leistung und die Empfangsstärke
mitteilt. Ein Empfänger muss beides auseinanderhalten, auch wenn Sprache, Pfeifen und Musik für
einen Augenblick wie zwei Töne aussehen. Zweiundvierzig Grad, hundertsechzig Watt.
EOF
cat >"$scratch/fr.txt" <<'EOF'
Le relais sur la colline ne transmet pas seulement des mesures. La plupart du temps, il répète
des conversations ordinaires : des randonneurs demandent le temps qu'il fait sur la crête, un
agriculteur appelle son voisin pour une clôture cassée, et le soir les radioamateurs se
présentent l'un après l'autre. Entre ces voix, la station envoie toutes les quelques minutes une
courte suite de tonalités qui indique la température de l'amplificateur, la puissance émise et
la force du signal reçu. Un récepteur doit distinguer les deux, même quand une voix qui chante
ressemble un instant à une paire de tonalités. Quarante-deux degrés, cent soixante watts.
EOF

# voice, words per minute, pitch (0 to 99), text: about eleven minutes, of which the first ten count.
recordings=()
n=0
while read -r voice speed pitch text; do
  n=$((n + 1))
  out="$scratch/$(printf '%02d' "$n")-$voice.wav"
  espeak-ng -v "$voice" -s "$speed" -p "$pitch" -w "$out" -f "$scratch/$text.txt"
  recordings+=("$out")
done <<'EOF'
en+m3 150 50 en
de+f2 170 60 de
en+f4 180 70 en
fr+m1 140 40 fr
en-us+m2 120 30 en
de+m4 200 50 de
en+f2 160 90 en
fr+f5 190 80 fr
en-us+m7 175 20 en
EOF

status=0
build/default/bench/talk_off_table --peer "$peer" --instruments "$scratch/instruments.wav" "${recordings[@]}" ||
  status=$?
echo
echo "The guard's cost (the median of 15 runs; every block a key candidate, so the guard runs on each):"
build/default/bench/analysis_bench --benchmark_filter='TalkOffGuard|AnalyseAndDetect' \
  --benchmark_repetitions=15 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '_median ' || true
exit "$status"
