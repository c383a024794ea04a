// The image through which pictures reach the X server, 480 x 480 or larger to hold the frame
// enlarged: in memory shared with the server where it offers MIT-SHM and runs on this machine,
// else sent whole with XPutImage (a remote display, say). Pixels are written in the format of the
// window's visual.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>

#include "common/frame_parts.h"
#include "render/scene.h"

// The image and what it takes to write and send it: made by CreateFrameImage, freed by
// DestroyFrameImage, and handed to the calls below. It holds the shared segment, so it has one
// owner and is never copied.
struct FrameImage {
    FrameImage() = default;
    FrameImage(const FrameImage&) = delete;
    FrameImage& operator=(const FrameImage&) = delete;

    Display* display = nullptr;         // the display the image is sent to
    XImage* ximage = nullptr;           // Xlib's image, null until made and once freed
    bool shared = false;                // in shared memory, the segment's
    XShmSegmentInfo segment = {};       // the shared segment, while shared
    int readEvent = -1;                 // type of the event saying a put was read, -1 unshared
    int putsUnread = 0;                 // last puts of a batch the server has yet to say it read
    unsigned long greyPixel[256] = {};  // each grey level's pixel on the window's visual
    // Whether a frame's pixel words are already the image's: 32 bits a pixel in this machine's
    // order, and each grey's pixel the grey in red, green and blue, as the frame holds it.
    bool greysAsTheyAre = false;
};

// The pixel value nearest to the colour (8 bits a channel) on the visual and colormap: worked
// out from the masks on a true-colour visual, allocated from the colormap on any other, black or
// white by brightness when the colormap is full.
unsigned long PixelOf(Display* display, Visual* visual, Colormap colormap, std::uint8_t red,
                      std::uint8_t green, std::uint8_t blue);

// Makes the image, width x height pixels (480 x 480 at least), for windows of the given visual and
// depth, and the grey levels' pixels on the colormap; black all over. False when no image can be
// had.
bool CreateFrameImage(FrameImage& image, Display* display, Visual* visual, int depth,
                      Colormap colormap, int width = FrameSize, int height = FrameSize);

// Writes a size x size grey picture (0x00RRGGBB, brightness in the low byte) into the image's
// top-left corner: its top row at `top`, each next row `stride` words on (negative for the frame
// buffer, whose rows run bottom-up).
void FillFrameImage(FrameImage& image, const std::uint32_t* top, std::ptrdiff_t stride, int size);

// The image's pixels as a frame buffer the renderer can draw into, its rows top-down: where every
// grey's pixel is the grey itself in 32 bits of this machine's order and the rows lie end to end.
// Null elsewhere (a 16-bit visual, say), where frames are written into the image by the call
// above and the one below.
std::uint32_t* FrameImagePixels(const FrameImage& image);

// Writes one grey pixel (0x00RRGGBB, brightness in the low byte) at `place` of the image's
// frame, row * FrameSize + column with rows top-down, as FillFrameImage writes it.
void WriteFramePixel(FrameImage& image, std::uint32_t place, std::uint32_t grey);

// Writes `part` of a frame (FramePixels words, rows bottom-up) enlarged `zoom` times, each pixel a
// zoom x zoom block, in the enlarged frame's coordinates, where the image holds it: the enlarged
// frame's top-left corner at (left, 0).
void FillEnlargedPart(FrameImage& image, const std::uint32_t* frame, int zoom, int left,
                      const FramePart& part);

// Sends the image's part of width x height at (sourceX, sourceY) to (x, y) of the drawable. A
// shared image is read by the server later: after the last put of a batch (`last`), it is busy
// until the server says it has read it for that put, and so for every put before, since the
// server takes requests in order.
void PutFrameImage(FrameImage& image, Drawable drawable, GC gc, int sourceX, int sourceY, int x,
                   int y, int width, int height, bool last);

// The type of the event by which the server says it has read the shared image for one put, or -1
// when the image is not shared.
int FrameImageReadEvent(const FrameImage& image);

// Counts one of those events.
void FrameImageRead(FrameImage& image);

// Whether the server has yet to read the image for a put: it must not be written meanwhile.
bool FrameImageBusy(const FrameImage& image);

// Detaches and frees the image; nothing of it is left in the system afterwards.
void DestroyFrameImage(FrameImage& image);
