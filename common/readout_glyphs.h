// The readout's characters drawn by a front end that has no font of its own to draw them with:
// "fps:" and the digits, 5 x 7 cells, each cell a square of ReadoutCell pixels.
#pragma once

#include <cstdint>

#include "common/saver_settings.h"

inline constexpr int GlyphColumns = 5, GlyphRows = 7;
inline constexpr int ReadoutCell = 2;  // pixels a side of one cell
inline constexpr int GlyphAdvance =
    (GlyphColumns + 1) * ReadoutCell;  // from one character to the next
inline constexpr int GlyphHeight = GlyphRows * ReadoutCell;

// Whether the cell at (column, row) of the character's glyph is lit, row 0 at the top; a character
// without a glyph (a space) lights none.
bool GlyphCellLit(char c, int column, int row);

// Draws the readout, the FpsTextLength characters at numberText + FpsTextStart, with its top-left
// corner at (x, y) of an image of width x height pixels, rows top-down, enlarged `zoom` times:
// each character's box of GlyphAdvance x GlyphHeight pixels times the zoom each way, its lit cells
// ReadoutPixel (the readout's dark green) and the rest 0. What falls outside the image is left
// out.
void DrawReadout(std::uint32_t* pixels, int width, int height, int x, int y, int zoom = 1);
