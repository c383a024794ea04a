// The readout's glyphs, one row of five cells to a byte, the leftmost cell in bit 4.
#include "common/readout_glyphs.h"

#include "common/format_decimal.h"
#include "common/fps_text.h"

namespace {

// Turns the readout's text into pixels from a small table of bitmaps. DrawReadout visits every
// pixel of each character's box and asks GlyphCellLit about the cell it falls in, which finds the
// character by a linear search and tests one bit.
struct Glyph {
    char c;
    unsigned char rows[GlyphRows];
};

constexpr Glyph Glyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}},
    {'p', {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}},
    {'s', {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
};

}  // namespace

bool GlyphCellLit(char c, int column, int row) {
    // Column 5 is a normal request: at zoom 2 a box is 24 pixels wide with cells of 4, so pixels
    // 20 to 23 land there and become the gap between characters.
    if (column < 0 || column >= GlyphColumns || row < 0 || row >= GlyphRows) return false;
    for (const Glyph& g : Glyphs) {
        // Row 1 of '1' is 0x0C, binary 01100, so columns 1 and 2 are lit.
        if (g.c == c) return (g.rows[row] >> (GlyphColumns - 1 - column)) & 1u;
    }
    return false;
}

void DrawReadout(std::uint32_t* pixels, int width, int height, int x, int y, int zoom) {
    const char* text = numberText + FpsTextStart;
    const int advance = GlyphAdvance * zoom, cell = ReadoutCell * zoom;
    for (int k = 0; k < FpsTextLength; ++k) {
        for (int py = 0; py < GlyphHeight * zoom; ++py) {
            for (int px = 0; px < advance; ++px) {
                const int cx = x + k * advance + px, cy = y + py;
                // Tested per pixel, so x and y may be negative.
                if (cx < 0 || cx >= width || cy < 0 || cy >= height) continue;
                const bool lit = GlyphCellLit(text[k], px / cell, py / cell);
                // Unlit pixels are written too, which erases the previous text in the box.
                pixels[cy * width + cx] = lit ? ReadoutPixel : 0;
            }
        }
    }
}
