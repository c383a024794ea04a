// The 480 x 480 image through which pictures reach the X server: in memory shared with the
// server where it offers MIT-SHM and runs on this machine, else sent whole with XPutImage (a
// remote display, say). Pixels are written in the format of the window's visual.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>

// The pixel value nearest to the colour (8 bits a channel) on the visual and colormap: worked
// out from the masks on a true-colour visual, allocated from the colormap on any other, black or
// white by brightness when the colormap is full.
unsigned long PixelOf(Display* display, Visual* visual, Colormap colormap, std::uint8_t red,
                      std::uint8_t green, std::uint8_t blue);

// Makes the image for windows of the given visual and depth, and the grey levels' pixels on the
// colormap. False when no image can be had.
bool CreateFrameImage(Display* display, Visual* visual, int depth, Colormap colormap);

// Writes a size x size grey picture (0x00RRGGBB, brightness in the low byte) into the image's
// top-left corner: its top row at `top`, each next row `stride` words on (negative for the frame
// buffer, whose rows run bottom-up).
void FillFrameImage(const std::uint32_t* top, std::ptrdiff_t stride, int size);

// The image's pixels as a frame buffer the renderer can draw into, its rows top-down: where every
// grey's pixel is the grey itself in 32 bits of this machine's order and the rows lie end to end.
// Null elsewhere (a 16-bit visual, say), where frames are written into the image by the two
// calls above and below.
std::uint32_t* FrameImagePixels();

// Brings the image from one frame to the next, which differ only in the listed pixels (indices
// into a frame of FramePixels words, rows bottom-up): black where the last frame lit a pixel,
// then the new frame's own value where it lit one, as FillFrameImage would write them; the rest
// of the image stays as it is.
void UpdateFrameImage(const std::uint32_t* frame, const std::uint32_t* unlit,
                      std::size_t unlitCount, const std::uint32_t* lit, std::size_t litCount);

// Sends the image's part of width x height at (sourceX, sourceY) to (x, y) of the drawable. A
// shared image is read by the server later: after the last put of a batch (`last`), it is busy
// until the server says it has read it for that put, and so for every put before, since the
// server takes requests in order.
void PutFrameImage(Drawable drawable, GC gc, int sourceX, int sourceY, int x, int y, int width,
                   int height, bool last);

// The type of the event by which the server says it has read the shared image for one put, or -1
// when the image is not shared.
int FrameImageReadEvent();

// Counts one of those events.
void FrameImageRead();

// Whether the server has yet to read the image for a put: it must not be written meanwhile.
bool FrameImageBusy();

// Detaches and frees the image; nothing of it is left in the system afterwards.
void DestroyFrameImage();
