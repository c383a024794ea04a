// The frame's X image, shared with the server or sent with XPutImage, and its pixel format.
#include "linux/x11_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/frame_zoom.h"
#include "linux/x_errors.h"
#include "render/scene.h"

namespace {
// A channel of 8 bits scaled to the bits of a mask and put in its place.
unsigned long ScaleToMask(std::uint8_t value, unsigned long mask) {
    // An empty mask has no lowest bit: the count of trailing zeros would be the type's full width,
    // and a shift by that much is undefined.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    // Adding 127 before dividing by 255 rounds to the nearest step instead of down. With mask
    // 0xF800, top is 31 and shift 11, so value 128 gives (3968 + 127) / 255 = 16, placed as
    // 0x8000.
    return ((value * top + 127) / 255) << shift;
}

// Shared memory only reaches a server on this machine: a display reached by a local socket.
bool ServerIsLocal(Display* display) {
    const char* name = DisplayString(display);
    // A name with a host before the colon counts as remote, "localhost:10.0" too, and such a
    // display gets the plain image.
    return name[0] == ':' || std::strncmp(name, "unix:", 5) == 0 || name[0] == '/';
}

// Makes Xlib's image first, since its row length sets the segment's size, then maps the segment
// here and attaches the server to it. Each failure undoes what was made and leaves ximage null, so
// that the caller can go on to the plain image.
bool CreateSharedImage(FrameImage& image, Display* display, Visual* visual, int depth, int width,
                       int height) {
    XShmSegmentInfo& segment = image.segment;
    image.ximage =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image.ximage == nullptr) return false;
    // Sized by bytes_per_line, since Xlib may pad the rows beyond width times the pixel size.
    segment.shmid = shmget(
        IPC_PRIVATE,
        static_cast<std::size_t>(image.ximage->bytes_per_line) * static_cast<std::size_t>(height),
        IPC_CREAT | 0600);
    if (segment.shmid >= 0) {
        void* address = shmat(segment.shmid, nullptr, 0);
        if (address != reinterpret_cast<void*>(-1)) {
            segment.shmaddr = image.ximage->data = static_cast<char*>(address);
            segment.readOnly = False;
            // XShmAttach only queues a request, so a refusal by the server comes as an X error and
            // not in the returned status.
            BeginErrorCatch(display);
            const Status attached = XShmAttach(display, &segment);
            // EndErrorCatch stands first so that it runs whatever the status: the other way round,
            // a zero status would skip it and leave the catch open.
            const bool refused = EndErrorCatch(display) || attached == 0;
            // Marked for removal now that both sides hold it (or the server has refused it), the
            // segment goes with the last detach, however the program ends.
            shmctl(segment.shmid, IPC_RMID, nullptr);
            if (!refused) return true;
            shmdt(address);
        } else {
            shmctl(segment.shmid, IPC_RMID, nullptr);
        }
    }
    // XDestroyImage frees the data pointer with free, which must not be given shared memory or an
    // address already detached.
    image.ximage->data = nullptr;
    XDestroyImage(image.ximage);
    image.ximage = nullptr;
    return false;
}

bool CreatePlainImage(FrameImage& image, Display* display, Visual* visual, int depth, int width,
                      int height) {
    image.ximage = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image.ximage == nullptr) return false;
    // From the C allocator because XDestroyImage will free it, and zeroed so that no stray memory
    // is ever shown.
    image.ximage->data = static_cast<char*>(std::calloc(
        static_cast<std::size_t>(image.ximage->bytes_per_line), static_cast<std::size_t>(height)));
    if (image.ximage->data != nullptr) return true;
    XDestroyImage(image.ximage);
    image.ximage = nullptr;
    return false;
}
}  // namespace

unsigned long PixelOf(Display* display, Visual* visual, Colormap colormap, std::uint8_t red,
                      std::uint8_t green, std::uint8_t blue) {
    if (visual->c_class == TrueColor) {
        return ScaleToMask(red, visual->red_mask) | ScaleToMask(green, visual->green_mask) |
               ScaleToMask(blue, visual->blue_mask);
    }
    XColor colour = {};
    // Xlib's channels are 16 bits wide, and 257 spreads 8 bits over them exactly: 255 becomes
    // 65535 and 128 becomes 0x8080.
    colour.red = static_cast<unsigned short>(red * 257);
    colour.green = static_cast<unsigned short>(green * 257);
    colour.blue = static_cast<unsigned short>(blue * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display, colormap, &colour)) return colour.pixel;
    const int screen = DefaultScreen(display);
    // 384 is three times 128, so a grey of 128 turns white and one of 127, with a sum of 381,
    // black.
    return red + green + blue >= 384 ? WhitePixel(display, screen) : BlackPixel(display, screen);
}

bool CreateFrameImage(FrameImage& image, Display* display, Visual* visual, int depth,
                      Colormap colormap, int width, int height) {
    image.display = display;
    // Worked out once here so that writing a pixel is a table lookup. On a visual that is not
    // true-colour each level costs a round trip to the server.
    for (int level = 0; level < 256; ++level) {
        const auto v = static_cast<std::uint8_t>(level);
        image.greyPixel[level] = PixelOf(display, visual, colormap, v, v, v);
    }
    // The order matters: the server is asked to attach only when it has the extension and is
    // local. A failed attempt falls through to the plain image below.
    image.shared = XShmQueryExtension(display) && ServerIsLocal(display) &&
                   CreateSharedImage(image, display, visual, depth, width, height);
    if (!image.shared && !CreatePlainImage(image, display, visual, depth, width, height))
        return false;
    image.readEvent = image.shared ? XShmGetEventBase(display) + ShmCompletion : -1;
    image.putsUnread = 0;
    const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.greysAsTheyAre =
        image.ximage->bits_per_pixel == 32 && image.ximage->byte_order == hostOrder;
    // Stops at the first level whose pixel differs. Red and blue may be swapped in the masks and
    // still pass, since a grey is the same either way; a visual of 10 bits a channel fails.
    for (int level = 0; level < 256 && image.greysAsTheyAre; ++level)
        image.greysAsTheyAre = image.greyPixel[level] == level * 0x010101ul;
    return true;
}

void FillFrameImage(FrameImage& image, const std::uint32_t* top, std::ptrdiff_t stride, int size) {
    XImage* const ximage = image.ximage;
    const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const bool direct = ximage->bits_per_pixel == 32 && ximage->byte_order == hostOrder;
    for (int row = 0; row < size; ++row) {
        // With a negative stride `top` is the last row in memory, and each further row lies before
        // it.
        const std::uint32_t* source = top + row * stride;
        if (image.greysAsTheyAre) {
            std::memcpy(ximage->data + row * ximage->bytes_per_line, source, size * sizeof *source);
        } else if (direct) {
            // The pixels are 32 bits in this machine's order but the greys' values differ, so each
            // word is looked up and stored whole, without XPutPixel's call for each pixel.
            auto* target =
                reinterpret_cast<std::uint32_t*>(ximage->data + row * ximage->bytes_per_line);
            for (int col = 0; col < size; ++col) {
                target[col] = static_cast<std::uint32_t>(image.greyPixel[source[col] & 0xFFu]);
            }
        } else {
            for (int col = 0; col < size; ++col)
                XPutPixel(ximage, col, row, image.greyPixel[source[col] & 0xFFu]);
        }
    }
}

std::uint32_t* FrameImagePixels(const FrameImage& image) {
    // Fails for an image wider than one frame, as when several zooms lie side by side: its rows
    // are then longer than the 1920 bytes a frame's row takes.
    const bool endToEnd = image.ximage->bytes_per_line == FrameSize * 4;
    return image.greysAsTheyAre && endToEnd ? reinterpret_cast<std::uint32_t*>(image.ximage->data)
                                            : nullptr;
}

void WriteFramePixel(FrameImage& image, std::uint32_t place, std::uint32_t grey) {
    // Place 965, for instance, is column 5 of row 2, since two rows take 960.
    XPutPixel(image.ximage, static_cast<int>(place % FrameSize),
              static_cast<int>(place / FrameSize), image.greyPixel[grey & 0xFFu]);
}

void FillEnlargedPart(FrameImage& image, const std::uint32_t* frame, int zoom, int left,
                      const FramePart& part) {
    XImage* const ximage = image.ximage;
    if (image.greysAsTheyAre) {
        const int stride = ximage->bytes_per_line / 4;
        // The part's first pixel, counted in words: in an image 1440 wide with the zoomed frame at
        // left 480, a part at (10, 4) starts at 4 * 1440 + 490 = 6250.
        auto* const target =
            reinterpret_cast<std::uint32_t*>(ximage->data) + part.top * stride + left + part.left;
        CopyEnlarged(frame, zoom, part, target, stride);
        return;
    }
    // Row by row through a row of greys, each then given its pixel on the visual.
    std::vector<std::uint32_t> greys(static_cast<std::size_t>(part.right - part.left));
    for (int row = part.top; row < part.bottom; ++row) {
        // A part one row high, so there is no next row for the stride of 0 to reach.
        CopyEnlarged(frame, zoom, {part.left, row, part.right, row + 1}, greys.data(), 0);
        for (int col = part.left; col < part.right; ++col)
            XPutPixel(ximage, left + col, row, image.greyPixel[greys[col - part.left] & 0xFFu]);
    }
}

void PutFrameImage(FrameImage& image, Drawable drawable, GC gc, int sourceX, int sourceY, int x,
                   int y, int width, int height, bool last) {
    const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    if (image.shared) {
        // `last` is passed as the request for a completion event, so a batch must end with a put
        // that sets it, or the image would not count as busy while the server still reads it.
        XShmPutImage(image.display, drawable, gc, image.ximage, sourceX, sourceY, x, y, w, h, last);
        if (last) ++image.putsUnread;
    } else {
        // XPutImage takes the pixels before it returns, so the image can be rewritten at once and
        // nothing is counted.
        XPutImage(image.display, drawable, gc, image.ximage, sourceX, sourceY, x, y, w, h);
    }
}

int FrameImageReadEvent(const FrameImage& image) {
    return image.readEvent;
}

void FrameImageRead(FrameImage& image) {
    // Held at zero, since a negative count would make a later put look read while the server was
    // still to read it.
    if (image.putsUnread > 0) --image.putsUnread;
}

bool FrameImageBusy(const FrameImage& image) {
    return image.putsUnread > 0;
}

void DestroyFrameImage(FrameImage& image) {
    // Lets the image be destroyed when it was never made or is already gone, as when opening the
    // target fails early.
    if (image.ximage == nullptr) return;
    if (image.shared) {
        // The sync makes the server finish the puts and the detach before the memory is unmapped
        // here. The segment was marked for removal when attached, so it goes once both sides have
        // let go.
        XShmDetach(image.display, &image.segment);
        XSync(image.display, False);
        shmdt(image.segment.shmaddr);
        image.ximage->data = nullptr;
    }
    XDestroyImage(image.ximage);
    image.ximage = nullptr;
    // Back to the unshared state, so that the same object can be given to CreateFrameImage again,
    // as happens when the layout needs another size.
    image.shared = false;
    image.readEvent = -1;
    image.putsUnread = 0;
}
