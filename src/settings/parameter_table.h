// The telemetry parameter table: NumParameters and the five parameters, filled from the
// settings, with every missing setting's default written back, and shown on the main window.
#pragma once

struct DecoderContext;

namespace settings {

// Fills context.NumParameters and context.parameters, sets the name and units labels of the
// context's main window and shows the rows of the parameters in use, hiding the others.
// A missing setting gets its default, in the table and in the settings. One that exists but
// cannot be read keeps its stored value: its default is used for this load only. A stored
// NumParameters that is not a whole number from 1 to 5, or an offset or multiplier that is not
// a number in the C locale's form, keeps its stored text too: the table takes what atoi or atof
// reads from it (a count outside 1 to 5 gives the default 3, so the rest of the program always
// sees 1 to 5). One message box owned by the main window names every such setting, with its
// stored text and the value that applies.
void LoadParameters(DecoderContext& context);

} // namespace settings
