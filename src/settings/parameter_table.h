// The telemetry parameter table: NumParameters and the five parameters, filled from the
// settings, with every missing setting's default written back, and shown on the main window.
#pragma once

struct DecoderContext;

namespace settings {

// Fills context.NumParameters and context.parameters, sets the name and units labels of the
// context's main window and shows the rows of the parameters in use, hiding the others.
// A stored NumParameters outside 1 to 5 (or without digits) is replaced by the default 3,
// in the table and in the settings, so the rest of the program always sees 1 to 5.
// A setting that exists but cannot be read keeps its stored value: its default is used for
// this load only, and one message box owned by the main window names every such setting.
void LoadParameters(DecoderContext& context);

} // namespace settings
