// The frame's X image, shared with the server or sent with XPutImage, and its pixel format.
#include "linux/x11_image.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include "linux/x_errors.h"
#include "render/scene.h"

namespace {
Display* imageDisplay = nullptr;
XImage* image = nullptr;
bool shared = false;
XShmSegmentInfo segment = {};
int readEvent = -1;
int putsUnread = 0;
unsigned long greyPixel[256] = {};
// Whether a frame's pixel words are already the image's: 32 bits a pixel in this machine's order,
// and each grey's pixel the grey in red, green and blue, as the frame holds it.
bool greysAsTheyAre = false;

// A channel of 8 bits scaled to the bits of a mask and put in its place.
unsigned long ScaleToMask(std::uint8_t value, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return ((value * top + 127) / 255) << shift;
}

// Shared memory only reaches a server on this machine: a display reached by a local socket.
bool ServerIsLocal(Display* display) {
    const char* name = DisplayString(display);
    return name[0] == ':' || std::strncmp(name, "unix:", 5) == 0 || name[0] == '/';
}

bool CreateSharedImage(Display* display, Visual* visual, int depth) {
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                            &segment, FrameSize, FrameSize);
    if (image == nullptr) return false;
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * FrameSize,
                           IPC_CREAT | 0600);
    if (segment.shmid >= 0) {
        void* address = shmat(segment.shmid, nullptr, 0);
        if (address != reinterpret_cast<void*>(-1)) {
            segment.shmaddr = image->data = static_cast<char*>(address);
            segment.readOnly = False;
            BeginErrorCatch(display);
            const Status attached = XShmAttach(display, &segment);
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
    image->data = nullptr;
    XDestroyImage(image);
    image = nullptr;
    return false;
}

bool CreatePlainImage(Display* display, Visual* visual, int depth) {
    image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                         FrameSize, FrameSize, 32, 0);
    if (image == nullptr) return false;
    image->data =
        static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line), FrameSize));
    if (image->data != nullptr) return true;
    XDestroyImage(image);
    image = nullptr;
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
    colour.red = static_cast<unsigned short>(red * 257);
    colour.green = static_cast<unsigned short>(green * 257);
    colour.blue = static_cast<unsigned short>(blue * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display, colormap, &colour)) return colour.pixel;
    const int screen = DefaultScreen(display);
    return red + green + blue >= 384 ? WhitePixel(display, screen) : BlackPixel(display, screen);
}

bool CreateFrameImage(Display* display, Visual* visual, int depth, Colormap colormap) {
    imageDisplay = display;
    for (int level = 0; level < 256; ++level) {
        const auto v = static_cast<std::uint8_t>(level);
        greyPixel[level] = PixelOf(display, visual, colormap, v, v, v);
    }
    shared = XShmQueryExtension(display) && ServerIsLocal(display) &&
             CreateSharedImage(display, visual, depth);
    if (!shared && !CreatePlainImage(display, visual, depth)) return false;
    readEvent = shared ? XShmGetEventBase(display) + ShmCompletion : -1;
    putsUnread = 0;
    const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    greysAsTheyAre = image->bits_per_pixel == 32 && image->byte_order == hostOrder;
    for (int level = 0; level < 256 && greysAsTheyAre; ++level)
        greysAsTheyAre = greyPixel[level] == level * 0x010101ul;
    return true;
}

void FillFrameImage(const std::uint32_t* top, std::ptrdiff_t stride, int size) {
    const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == hostOrder;
    for (int row = 0; row < size; ++row) {
        const std::uint32_t* source = top + row * stride;
        if (greysAsTheyAre) {
            std::memcpy(image->data + row * image->bytes_per_line, source, size * sizeof *source);
        } else if (direct) {
            auto* target =
                reinterpret_cast<std::uint32_t*>(image->data + row * image->bytes_per_line);
            for (int col = 0; col < size; ++col) {
                target[col] = static_cast<std::uint32_t>(greyPixel[source[col] & 0xFFu]);
            }
        } else {
            for (int col = 0; col < size; ++col)
                XPutPixel(image, col, row, greyPixel[source[col] & 0xFFu]);
        }
    }
}

std::uint32_t* FrameImagePixels() {
    const bool endToEnd = image->bytes_per_line == FrameSize * 4;
    return greysAsTheyAre && endToEnd ? reinterpret_cast<std::uint32_t*>(image->data) : nullptr;
}

void UpdateFrameImage(const std::uint32_t* frame, const std::uint32_t* unlit,
                      std::size_t unlitCount, const std::uint32_t* lit, std::size_t litCount) {
    const auto write = [](std::uint32_t at, std::uint32_t value) {
        const int col = static_cast<int>(at % FrameSize);
        const int row = FrameSize - 1 - static_cast<int>(at / FrameSize);  // the image's
        XPutPixel(image, col, row, greyPixel[value & 0xFFu]);
    };
    // The unlit pixels are black in the new frame unless it lights them again, and then they are
    // among the lit ones, written after them.
    for (std::size_t k = 0; k < unlitCount; ++k) write(unlit[k], 0);
    for (std::size_t k = 0; k < litCount; ++k) write(lit[k], frame[lit[k]]);
}

void PutFrameImage(Drawable drawable, GC gc, int sourceX, int sourceY, int x, int y, int width,
                   int height, bool last) {
    const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    if (shared) {
        XShmPutImage(imageDisplay, drawable, gc, image, sourceX, sourceY, x, y, w, h, last);
        if (last) ++putsUnread;
    } else {
        XPutImage(imageDisplay, drawable, gc, image, sourceX, sourceY, x, y, w, h);
    }
}

int FrameImageReadEvent() {
    return readEvent;
}

void FrameImageRead() {
    if (putsUnread > 0) --putsUnread;
}

bool FrameImageBusy() {
    return putsUnread > 0;
}

void DestroyFrameImage() {
    if (image == nullptr) return;
    if (shared) {
        XShmDetach(imageDisplay, &segment);
        XSync(imageDisplay, False);
        shmdt(segment.shmaddr);
        image->data = nullptr;
    }
    XDestroyImage(image);
    image = nullptr;
    shared = false;
    readEvent = -1;
    putsUnread = 0;
}
