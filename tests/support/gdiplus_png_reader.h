// PNG files read back with GDI+ in the Windows build's tests: the image the program or canvas
// wrote, decoded by the system's own PNG decoder.
#pragma once

#include "support/decoded_image.h"

#include <string>

// Empty when the bytes are not a PNG that GDI+ decodes.
DecodedImage DecodePngWithGdiplus(const std::string& bytes);
