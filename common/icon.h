// The program's icon, drawn from the saver's own frames in the way its Windows icon is drawn: the
// pulsing ball at the moment its shell is widest, in 16 greys, black left transparent.
#pragma once

#include <cstdint>
#include <vector>

// The sizes the icon comes in.
inline constexpr int IconSizes[] = {16, 32};

// The icon at size x size pixels (16 or 32), row by row from the top: each pixel a level from 0
// (transparent) to 15 (grey 17 x level), the brightest point of its block of the frame, as the
// saver keeps the brightest point of a pixel. Sets the renderer up for itself, so no other
// RenderBuffers may be alive meanwhile.
std::vector<std::uint8_t> DrawIcon(int size);
