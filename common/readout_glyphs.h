// The readout's characters drawn by a front end that has no font of its own to draw them with:
// "fps:" and the digits, 5 x 7 cells, each cell a square of ReadoutCell pixels.
#pragma once

inline constexpr int GlyphColumns = 5, GlyphRows = 7;
inline constexpr int ReadoutCell = 2;  // pixels a side of one cell
inline constexpr int GlyphAdvance =
    (GlyphColumns + 1) * ReadoutCell;  // from one character to the next
inline constexpr int GlyphHeight = GlyphRows * ReadoutCell;

// Whether the cell at (column, row) of the character's glyph is lit, row 0 at the top; a character
// without a glyph (a space) lights none.
bool GlyphCellLit(char c, int column, int row);
