// The image writers of render-frames: PGM by hand, PNG through libpng and animated GIF through
// giflib, each writing into an OutputFile.
#include "tools/render-frames/image_writers.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

namespace frame_export {

// Output row 0 is read from frame row FrameSize - 1 and the last output row from frame row 0.
// `grey` is filled while `frame` is still being read, so the two buffers must not overlap.
void FrameToGrey(const std::uint32_t* frame, std::uint8_t* grey) {
    for (int row = 0; row < FrameSize; ++row) {
        const std::uint32_t* source = frame + (FrameSize - 1 - row) * FrameSize;
        std::uint8_t* target = grey + row * FrameSize;
        for (int col = 0; col < FrameSize; ++col) {
            target[col] = static_cast<std::uint8_t>(source[col] & 0xFFu);
        }
    }
}

std::uint16_t GifDelayCentiseconds(std::uint32_t tickStep, std::uint32_t frames) {
    // Widened before multiplying: the product of two 32-bit values can overflow 32 bits but fits
    // in 64, with room for the 5 added below.
    const std::uint64_t ms = static_cast<std::uint64_t>(tickStep) * frames;
    // Adding 5 makes the truncating division round to nearest: 16 ms over 3 frames is 48 ms, and
    // 53 / 10 gives 5.
    const std::uint64_t cs = (ms + 5) / 10;
    // Clamping comes before the narrowing cast, so a huge delay becomes 65535 instead of wrapping
    // round to a small one.
    return static_cast<std::uint16_t>(std::clamp<std::uint64_t>(cs, 2, 65535));
}

bool WritePgm(OutputFile& out, const std::uint8_t* grey) {
    char header[32];
    // snprintf's count leaves out the terminating NUL, so the pixels follow the header's last
    // newline directly.
    const int length =
        std::snprintf(header, sizeof header, "P5\n%d %d\n255\n", FrameSize, FrameSize);
    return out.Write(header, static_cast<std::size_t>(length)) && out.Write(grey, FramePixels);
}

namespace {

// libpng requires its error handler not to return. The message is copied first, cut to fit the
// buffer, and the jump then lands at the setjmp in WritePng.
extern "C" void PngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

extern "C" void PngWarning(png_structp, png_const_charp) {}

extern "C" void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    // This callback has no return value, so a failed write is reported through png_error, which
    // reaches PngError and leaves WritePng by the long jump.
    if (!static_cast<OutputFile*>(png_get_io_ptr(png))->Write(data, length)) {
        png_error(png, "write failed");
    }
}

// The file is flushed once, when it is committed.
extern "C" void PngFlush(png_structp) {}

// giflib takes any count other than `length` as a failed write, so 0 makes the calling EGif
// function report an error.
extern "C" int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<OutputFile*>(gif->UserData);
    return out->Write(data, static_cast<std::size_t>(length)) ? length : 0;
}

// GifErrorString returns null for a code it does not know, and a std::string must not be built
// from null.
std::string GifMessage(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "GIF error " + std::to_string(code);
}

}  // namespace

// Only plain locals live across the setjmp, so the long jump out of libpng skips no destructor.
bool WritePng(OutputFile& out, const std::uint8_t* grey, PngFailure& failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, PngError, PngWarning);
    if (png == nullptr) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    // Reached a second time, with a nonzero result, when PngError jumps; `failure` is already
    // filled in by then. `png` and `info` are set before this point and not changed until they are
    // destroyed, so their values are still valid after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, FrameSize, FrameSize, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < FrameSize; ++row) png_write_row(png, grey + row * FrameSize);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// `gif_` is still set here if Open failed part way or Close was not called. Closing writes the
// GIF's trailer through GifWrite, so the OutputFile must outlive this object.
GifStream::~GifStream() {
    if (gif_ != nullptr) {
        int ignored;
        EGifCloseFile(gif_, &ignored);
    }
}

bool GifStream::Open(OutputFile& out, std::uint16_t delay, std::string& error) {
    int code = 0;
    gif_ = EGifOpen(&out, GifWrite, &code);
    if (gif_ == nullptr) return Failed(code, error);
    // Must precede the screen descriptor, which writes the version header; the extensions used
    // below belong to GIF89a.
    EGifSetGifVersion(gif_, true);
    GifColorType colours[256];
    for (int level = 0; level < 256; ++level) {
        const auto v = static_cast<GifByteType>(level);
        colours[level] = {v, v, v};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours);
    if (map == nullptr) {
        error = "GIF: out of memory";
        return false;
    }
    const int screen = EGifPutScreenDesc(gif_, FrameSize, FrameSize, 8, 0, map);
    // giflib keeps its own copy of the map, so it is freed before the result is checked, covering
    // both outcomes.
    GifFreeMapObject(map);
    if (screen != GIF_OK) return Failed(gif_->Error, error);

    static const GifByteType loopName[] = "NETSCAPE2.0";
    // After the sub-block id 1 comes the loop count, low byte first; 0 means repeat without end.
    const GifByteType loopForever[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, loopName) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 3, loopForever) != GIF_OK ||
        EGifPutExtensionTrailer(gif_) != GIF_OK) {
        return Failed(gif_->Error, error);
    }

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    // The delay is the same throughout, so the block is encoded once here and PutFrame reuses the
    // bytes.
    controlLength_ = EGifGCBToExtension(&control, controlBytes_);
    return true;
}

bool GifStream::PutFrame(const std::uint32_t* frame, std::string& error) {
    // A graphics control block applies only to the next image, so it is written again before each
    // one. The null colour map selects the palette set in Open.
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlLength_),
                         controlBytes_) != GIF_OK ||
        EGifPutImageDesc(gif_, 0, 0, FrameSize, FrameSize, false, nullptr) != GIF_OK) {
        return Failed(gif_->Error, error);
    }
    for (int row = 0; row < FrameSize; ++row) {
        // Flips the rows as FrameToGrey does, but through a single line buffer. The grey level
        // serves directly as the pixel value, since palette entry n is grey n.
        const std::uint32_t* source = frame + (FrameSize - 1 - row) * FrameSize;
        for (int col = 0; col < FrameSize; ++col) {
            line_[col] = static_cast<GifPixelType>(source[col] & 0xFFu);
        }
        if (EGifPutLine(gif_, line_, FrameSize) != GIF_OK) return Failed(gif_->Error, error);
    }
    return true;
}

bool GifStream::Close(std::string& error) {
    int code = 0;
    GifFileType* gif = gif_;
    // Cleared before closing because EGifCloseFile frees the handle, even on failure; the
    // destructor then does not close it again. For the same reason the error comes from `code`,
    // not from the handle.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &code) != GIF_OK) return Failed(code, error);
    return true;
}

bool GifStream::Failed(int code, std::string& error) {
    error = "GIF: " + GifMessage(code);
    return false;
}

}  // namespace frame_export
