// The signal figures of a confirmed key, from the magnitudes the analyser already gave for the
// block that confirmed it: no second transform, and nothing is measured for other blocks.
//
// A tone's energy is the sum of the squared magnitudes of the five bins centred on its bin.
// The Hamming window spreads a tone over a main lobe four bins wide, so those five bins hold
// all of it (the rest lies 43 dB down) wherever between two bin centres it falls. The noise is
// the mean energy of the bins of the detector's band (15 to 39, about 646 to 1680 Hz) outside
// both tones' five bins; five such bins' worth are taken out of each tone's energy (never
// leaving less than the energy of its own bin).
//
// - A level in dBFS is the tone's energy against a full-scale sine's (peak 32768, as
//   korvale-tone's --level counts it): a sine of peak A, unwindowed at a bin's centre, gives
//   the bin a magnitude of 16 A, and the window's mean square is 0.54^2 + 0.46^2 / 2, so the
//   five bins of a full-scale sine hold 16^2 * 32768^2 * 0.3974.
// - The twist is the high (column) tone's level over the low (row) tone's, as korvale-tone's
//   --twist gives it and as the talk-off guard compares the two.
// - The signal-to-noise ratio is both tones' power over the noise's in the band's 25 bins
//   (1077 Hz): white noise that korvale-tone adds at --snr S over the whole band to 5512.5 Hz
//   reads S + 7.1 dB here (10 log10 of 128 bins over 25).
#pragma once

#include "context/decoder_context.h"

#include <cstdint>

namespace analysis {

// rowIndex and columnIndex (0 to 3) name the key's bins in RowBins and ColumnBins; magnitudes
// are AnalyseBlock's, each at least 1.
KeyFigures MeasureKeyFigures(const std::int32_t* magnitudes, std::int32_t rowIndex, std::int32_t columnIndex);

} // namespace analysis
