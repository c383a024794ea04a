// The frame exporter behind render-frames: its command line, the rendering of frames and their
// files.
#include "tools/render-frames/frame_export.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/command_words.h"
#include "render/frame.h"

namespace frame_export {

namespace {

// ---------------------------------------------------------------------------------------------
// Command line

// Quotes a command-line word for a message, keeping it on one line.
std::string Quote(const char* text) {
    return QuoteWord(text);
}

// Reads an unsigned number made of digits only (and, where allowed, a 0x prefix), within
// [min, max]. On failure says why in `error`, naming the option.
bool ParseNumber(const char* option, const char* text, bool allowHex, std::uint32_t min,
                 std::uint32_t max, std::uint32_t& out, std::string& error) {
    const std::string name = option;
    if (*text == '\0') {
        error = name + ": empty value";
        return false;
    }
    if (*text == '+' || *text == '-') {
        error = name + ": " + Quote(text) + " must be given without a sign";
        return false;
    }
    switch (ReadNumber(text, allowHex, min, max, out)) {
        case NumberError::None:
            return true;
        case NumberError::NoDigits:
            error = name + ": " + Quote(text) + " is not a number";
            return false;
        case NumberError::NotANumber:
            error = name + ": " + Quote(text) + " is not a " +
                    (allowHex ? "decimal or 0x hexadecimal" : "decimal") + " number";
            return false;
        case NumberError::OutOfRange:
            break;
    }
    error = name + ": " + Quote(text) + " is out of range " + std::to_string(min) + ".." +
            std::to_string(max);
    return false;
}

// The extension of the last path component, lower-cased, without the dot; empty if none.
std::string Extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

enum class OptionKind { Number, HexNumber, Flag, Path };

struct OptionDef {
    const char* name;
    OptionKind kind;
    std::uint32_t min, max;
    std::uint32_t ExportOptions::*number;
};

constexpr std::uint32_t U32Max = 0xFFFFFFFFu;

const OptionDef Options[] = {
    {"--points", OptionKind::Number, 1, MaxPoints, &ExportOptions::points},
    {"--frame", OptionKind::Number, 0, U32Max, &ExportOptions::firstFrame},
    {"--ticks", OptionKind::HexNumber, 0, U32Max, &ExportOptions::firstTicks},
    {"--count", OptionKind::Number, 1, MaxCount, &ExportOptions::count},
    {"--tick-step", OptionKind::Number, 0, U32Max, &ExportOptions::tickStep},
    {"--gif-every", OptionKind::Number, 1, MaxCount, &ExportOptions::gifEvery},
    {"--preview", OptionKind::Flag, 0, 0, nullptr},
    {"--out", OptionKind::Path, 0, 0, nullptr},
};
constexpr std::size_t OptionTotal = sizeof Options / sizeof Options[0];

ParseResult Fail(std::string message) {
    ParseResult result;
    result.status = ParseStatus::Error;
    result.error = std::move(message);
    return result;
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const argv[]) {
    ParseResult result;
    ExportOptions& opts = result.options;
    bool seen[OptionTotal] = {};
    bool gifEveryGiven = false;
    std::string error;

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            result.status = ParseStatus::Help;
            return result;
        }
        const OptionDef* def = nullptr;
        for (const OptionDef& candidate : Options) {
            if (std::strcmp(arg, candidate.name) == 0) def = &candidate;
        }
        if (def == nullptr) {
            if (arg[0] == '-') return Fail("unknown option " + Quote(arg));
            return Fail("unexpected argument " + Quote(arg) + " (options start with --)");
        }
        bool& wasSeen = seen[def - Options];
        if (wasSeen) return Fail(std::string(def->name) + " given more than once");
        wasSeen = true;
        if (def->number == &ExportOptions::gifEvery) gifEveryGiven = true;

        if (def->kind == OptionKind::Flag) {
            opts.preview = true;
            continue;
        }
        // A following option means the value was left out; values never start with "--".
        if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
            return Fail(std::string(def->name) + " needs a value");
        }
        const char* value = argv[++i];
        if (def->kind == OptionKind::Path) {
            if (*value == '\0') return Fail("--out: empty value");
            opts.outPath = value;
            continue;
        }
        if (!ParseNumber(def->name, value, def->kind == OptionKind::HexNumber, def->min,
                         def->max, opts.*(def->number), error)) {
            return Fail(error);
        }
    }

    if (opts.outPath.empty()) return Fail("missing --out PATH (see --help)");
    const std::string ext = Extension(opts.outPath);
    if (ext == "pgm") {
        opts.format = OutputFormat::Pgm;
    } else if (ext == "png") {
        opts.format = OutputFormat::Png;
    } else if (ext == "gif") {
        opts.format = OutputFormat::Gif;
    } else {
        return Fail("--out: " + Quote(opts.outPath.c_str()) +
                    " has no known extension (.pgm, .png or .gif)");
    }
    if (gifEveryGiven && opts.format != OutputFormat::Gif) {
        return Fail("--gif-every applies to .gif output only");
    }
    result.status = ParseStatus::Run;
    return result;
}

std::string UsageText() {
    return "Usage: render-frames [options] --out PATH\n"
           "\n"
           "Renders frames of the point-cloud saver without a window and writes them to PATH.\n"
           "\n"
           "  --points N      points in the cloud, 1..1000000 (default 5000), seeded as the\n"
           "                  saver seeds them\n"
           "  --frame F       index of the first frame rendered, counted from the first frame\n"
           "                  after seeding, 0..4294967295 (default 0); the shapes take turns\n"
           "                  every 1024 frames, a whole cycle is 11264 frames\n"
           "  --ticks T       millisecond tick count of the first frame, decimal or 0x\n"
           "                  hexadecimal, 0..4294967295 (default 0); it sets the turn\n"
           "  --count K       consecutive frames to render, 1..112640 (default 1)\n"
           "  --tick-step MS  milliseconds added to the tick count from frame to frame,\n"
           "                  0..4294967295, wrapping at 2^32 (default 16)\n"
           "  --gif-every N   .gif only: keep frames 0, N, 2N, ... of the run (default 1);\n"
           "                  each is shown for tick-step x N ms, at least 20 ms\n"
           "  --preview       preview shading: every point full white\n"
           "  --out PATH      required. .pgm (binary P5) or .png (8-bit grey): the last frame\n"
           "                  rendered, 480 x 480; .gif: the kept frames as a looping animation\n"
           "  --help          show this text and exit\n"
           "\n"
           "Each option may be given once; numbers are plain digits without a sign. On any\n"
           "error one line goes to stderr, the exit status is 2 and no file is left behind:\n"
           "PATH (or the file a link at PATH leads to) is written through a temporary file\n"
           "beside it and replaced only when complete; a device or FIFO is written directly.\n";
}

// ---------------------------------------------------------------------------------------------
// Rendering

FrameRenderer::FrameRenderer(std::uint32_t points, std::uint32_t firstFrame,
                             std::uint32_t firstTicks, std::uint32_t tickStep, bool preview)
    : buffers_(points, preview ? Shading::Preview : Shading::FullScreen), nextTicks_(firstTicks),
      tickStep_(tickStep) {
    SeekSchedule(firstFrame);
}

const std::uint32_t* FrameRenderer::Next() {
    ClearFrame();
    scene.frameTicks = nextTicks_;
    BuildFrame();
    nextTicks_ += tickStep_;  // wraps like the system tick count
    return frameBuffer;
}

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
    const std::uint64_t ms = static_cast<std::uint64_t>(tickStep) * frames;
    const std::uint64_t cs = (ms + 5) / 10;
    return static_cast<std::uint16_t>(std::clamp<std::uint64_t>(cs, 2, 65535));
}

namespace {

// ---------------------------------------------------------------------------------------------
// Signals

// The temporary file being written, for the signal handler: an interrupted run removes it too.
char pendingPath[4096];
volatile std::sig_atomic_t pendingActive = 0;

// Removes the temporary file, then ends the process by the same signal under its default action,
// so that whoever started the program sees the signal it would have seen without the handler.
// Every signal is blocked while this runs, so a second one cannot cut the removal short.
extern "C" void RemovePendingAndDie(int sig) {
    if (pendingActive) unlink(pendingPath);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    // Raised while blocked, the signal waits, and is taken as soon as it is unblocked.
    raise(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(2);  // not reached: the signal has ended the process
}

// A file-size limit makes writes fail with EFBIG instead of killing the process, so that it is
// reported like any other failed write. Every other catchable signal whose default action ends
// the process, faults included, gets the handler that removes the temporary file first; one
// ignored from the start (as under nohup) stays ignored.
void SetUpSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);

    std::vector<int> fatal = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM,
                              SIGXCPU, SIGSYS,  SIGPROF, SIGVTALRM};
#ifdef SIGPOLL
    fatal.push_back(SIGPOLL);
#endif
#ifdef __linux__
    // Linux alone ends the process on these by default.
    fatal.push_back(SIGSTKFLT);
    fatal.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) fatal.push_back(sig);
#endif
    struct sigaction handler {};
    handler.sa_handler = RemovePendingAndDie;
    sigfillset(&handler.sa_mask);
    for (int sig : fatal) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        sigaction(sig, &handler, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Output file

// The directory part of a path, with its trailing slash; empty for a bare name.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Links followed from the given path before giving up, as the system does.
constexpr int MaxLinks = 40;

// Follows the symbolic links from `given` to the file the chain ends at, each link's text read
// relative to the link's own directory, and puts that file's path in `target`. `exists` tells
// whether it is there, and `info` is its status if so. On failure `cause` is the errno.
bool FollowLinks(const std::string& given, std::string& target, bool& exists, struct stat& info,
                 int& cause) {
    target = given;
    for (int links = 0;; ++links) {
        if (lstat(target.c_str(), &info) != 0) {
            cause = errno;
            exists = false;
            return cause == ENOENT;
        }
        exists = true;
        if (!S_ISLNK(info.st_mode)) return true;
        if (links == MaxLinks) {
            cause = ELOOP;
            return false;
        }
        char text[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), text, sizeof text);
        if (length < 0 || length == static_cast<ssize_t>(sizeof text)) {
            cause = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const std::string link(text, static_cast<std::size_t>(length));
        target = link[0] == '/' ? link : DirectoryOf(target) + link;
    }
}

// Where the output goes, settled before anything is rendered so that a target that cannot be
// written costs no rendering. A symbolic link is written through, and stays a link. A regular
// file, or a name not yet taken, is written through a hidden temporary file beside it, renamed
// over it only when complete (destruction without a commit removes it); the replacement keeps
// the old file's permission bits, a new file gets 0666 less the umask. Anything else that exists,
// such as a device or a FIFO, cannot be replaced by renaming and is written directly.
class OutputFile {
public:
    ~OutputFile() {
        if (file_ != nullptr) std::fclose(file_);
        if (!tempPath_.empty()) Discard();
    }

    bool Open(const std::string& given, std::string& error) {
        given_ = given;
        struct stat info {};
        // A device or FIFO is opened by the path as given, the system following the links: a
        // link such as /dev/stdout's may end at one through a name that reading links cannot
        // follow (a pipe's).
        if (stat(given.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
            target_ = given;
            return OpenDirectly(error);
        }
        bool exists = false;
        int cause = 0;
        if (!FollowLinks(given, target_, exists, info, cause)) {
            error = Failure(cause);
            return false;
        }
        if (exists && S_ISDIR(info.st_mode)) {
            error = Failure(EISDIR);
            return false;
        }
        if (exists && !S_ISREG(info.st_mode)) return OpenDirectly(error);
        return CreateTemporary(exists ? info.st_mode & 0777 : 0666, exists, error);
    }

    // Writes to the file, keeping the system's reason for the first write that fails; once one
    // has failed, no more are tried.
    bool Write(const void* data, std::size_t size) {
        if (writeError_ != 0) return false;
        if (std::fwrite(data, 1, size, file_) == size) return true;
        writeError_ = errno != 0 ? errno : EIO;
        return false;
    }

    bool WriteFailed() const { return writeError_ != 0; }
    std::string WriteError() const { return Failure(writeError_); }

    bool Commit(std::string& error) {
        std::FILE* file = file_;
        file_ = nullptr;
        int cause = writeError_;
        if (std::fflush(file) != 0 && cause == 0) cause = errno;
        if (std::ferror(file) && cause == 0) cause = EIO;
        if (std::fclose(file) != 0 && cause == 0) cause = errno;
        if (cause != 0) {
            error = Failure(cause);
            return false;
        }
        if (tempPath_.empty()) return true;  // written directly
        if (std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
            error = Failure(errno);
            return false;
        }
        pendingActive = 0;
        tempPath_.clear();
        return true;
    }

private:
    // A message naming the path as the user gave it.
    std::string Failure(int cause) const {
        return "cannot write " + Quote(given_.c_str()) + ": " + std::strerror(cause);
    }

    bool OpenDirectly(std::string& error) {
        const int fd = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            error = Failure(errno);
            return false;
        }
        return Attach(fd, error);
    }

    // The temporary name is ".NAME.tmpPID-N", NAME cut short where the whole would be longer
    // than the directory takes (not inside a UTF-8 character), so that a target whose name is
    // near the limit still gets one. `keepMode`: set exactly `mode`, whatever the umask.
    bool CreateTemporary(mode_t mode, bool keepMode, std::string& error) {
        const std::string dir = DirectoryOf(target_);
        const std::string base = target_.substr(dir.size());
        const long nameMax = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
        const std::size_t limit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string suffix =
                ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
            std::size_t keep = std::min(base.size(), limit - std::min(limit, suffix.size() + 1));
            while (keep > 0 && keep < base.size() && (base[keep] & 0xC0) == 0x80) --keep;
            const std::string candidate = dir + "." + base.substr(0, keep) + suffix;
            if (candidate.size() >= sizeof pendingPath) break;
            std::memcpy(pendingPath, candidate.c_str(), candidate.size() + 1);
            std::atomic_signal_fence(std::memory_order_seq_cst);  // the path before the flag
            pendingActive = 1;
            const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0) {
                pendingActive = 0;
                if (errno == EEXIST) continue;
                error = Failure(errno);
                return false;
            }
            tempPath_ = candidate;
            if (keepMode && fchmod(fd, mode) != 0) {
                error = Failure(errno);
                close(fd);
                return false;
            }
            return Attach(fd, error);
        }
        error = "cannot write " + Quote(given_.c_str()) + ": no usable temporary name beside it";
        return false;
    }

    bool Attach(int fd, std::string& error) {
        file_ = fdopen(fd, "wb");
        if (file_ == nullptr) {
            error = Failure(errno);
            close(fd);
            return false;
        }
        return true;
    }

    void Discard() {
        pendingActive = 0;
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }

    std::string given_;     // as the user gave it, for messages
    std::string target_;    // the file written, links followed
    std::string tempPath_;  // empty when writing directly or once committed
    std::FILE* file_ = nullptr;
    int writeError_ = 0;
};

// After a writer failed: a failed write is told by the system's reason, whichever library made
// it; anything else keeps the writer's own message.
bool WriterFailed(const OutputFile& out, std::string& error) {
    if (out.WriteFailed()) error = out.WriteError();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Writers

bool WritePgm(OutputFile& out, const std::uint8_t* grey) {
    char header[32];
    const int length =
        std::snprintf(header, sizeof header, "P5\n%d %d\n255\n", FrameSize, FrameSize);
    return out.Write(header, static_cast<std::size_t>(length)) && out.Write(grey, FramePixels);
}

struct PngFailure {
    char message[256];
};

extern "C" void PngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

extern "C" void PngWarning(png_structp, png_const_charp) {}

extern "C" void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    if (!static_cast<OutputFile*>(png_get_io_ptr(png))->Write(data, length)) {
        png_error(png, "write failed");
    }
}

// The file is flushed once, when it is committed.
extern "C" void PngFlush(png_structp) {}

// Only plain locals live across the setjmp, so the long jump out of libpng skips no destructor.
bool WritePng(OutputFile& out, const std::uint8_t* grey, PngFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, PngError, PngWarning);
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

extern "C" int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<OutputFile*>(gif->UserData);
    return out->Write(data, static_cast<std::size_t>(length)) ? length : 0;
}

std::string GifMessage(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "GIF error " + std::to_string(code);
}

// Streams an animated GIF: a 256-level grey palette, an endless loop, and each kept frame put
// out as soon as it is rendered, so memory does not grow with the number of frames.
class GifStream {
public:
    ~GifStream() {
        if (gif_ != nullptr) {
            int ignored;
            EGifCloseFile(gif_, &ignored);
        }
    }

    bool Open(OutputFile& out, std::uint16_t delay, std::string& error) {
        int code = 0;
        gif_ = EGifOpen(&out, GifWrite, &code);
        if (gif_ == nullptr) return Failed(code, error);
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
        GifFreeMapObject(map);
        if (screen != GIF_OK) return Failed(gif_->Error, error);

        static const GifByteType loopName[] = "NETSCAPE2.0";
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
        controlLength_ = EGifGCBToExtension(&control, controlBytes_);
        return true;
    }

    bool PutFrame(const std::uint32_t* frame, std::string& error) {
        if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlLength_),
                             controlBytes_) != GIF_OK ||
            EGifPutImageDesc(gif_, 0, 0, FrameSize, FrameSize, false, nullptr) != GIF_OK) {
            return Failed(gif_->Error, error);
        }
        for (int row = 0; row < FrameSize; ++row) {
            const std::uint32_t* source = frame + (FrameSize - 1 - row) * FrameSize;
            for (int col = 0; col < FrameSize; ++col) {
                line_[col] = static_cast<GifPixelType>(source[col] & 0xFFu);
            }
            if (EGifPutLine(gif_, line_, FrameSize) != GIF_OK) return Failed(gif_->Error, error);
        }
        return true;
    }

    bool Close(std::string& error) {
        int code = 0;
        GifFileType* gif = gif_;
        gif_ = nullptr;
        if (EGifCloseFile(gif, &code) != GIF_OK) return Failed(code, error);
        return true;
    }

private:
    static bool Failed(int code, std::string& error) {
        error = "GIF: " + GifMessage(code);
        return false;
    }

    GifFileType* gif_ = nullptr;
    GifByteType controlBytes_[4] = {};
    std::size_t controlLength_ = 0;
    GifPixelType line_[FrameSize] = {};
};

}  // namespace

bool Export(const ExportOptions& options, std::string& error) {
    OutputFile out;
    if (!out.Open(options.outPath, error)) return false;
    FrameRenderer renderer(options.points, options.firstFrame, options.firstTicks,
                           options.tickStep, options.preview);

    if (options.format == OutputFormat::Gif) {
        GifStream gif;
        if (!gif.Open(out, GifDelayCentiseconds(options.tickStep, options.gifEvery), error)) {
            return WriterFailed(out, error);
        }
        // Every frame is built, kept or not, so that a run of K frames costs what K frames of the
        // saver cost.
        for (std::uint32_t i = 0; i < options.count; ++i) {
            const std::uint32_t* frame = renderer.Next();
            if (i % options.gifEvery == 0 && !gif.PutFrame(frame, error)) {
                return WriterFailed(out, error);
            }
        }
        if (!gif.Close(error)) return WriterFailed(out, error);
    } else {
        for (std::uint32_t i = 1; i < options.count; ++i) renderer.Next();
        const std::uint32_t* frame = renderer.Next();
        std::vector<std::uint8_t> grey(FramePixels);
        FrameToGrey(frame, grey.data());
        if (options.format == OutputFormat::Pgm) {
            if (!WritePgm(out, grey.data())) return WriterFailed(out, error);
        } else {
            PngFailure failure{};
            if (!WritePng(out, grey.data(), failure)) {
                error = "PNG: " + std::string(failure.message);
                return WriterFailed(out, error);
            }
        }
    }
    return out.Commit(error);
}

int RunRenderFrames(int argc, const char* const argv[]) {
    SetUpSignals();
    const ParseResult parsed = ParseCommandLine(argc, argv);
    std::string error = parsed.error;
    if (parsed.status == ParseStatus::Help) {
        // Help that cannot be written is a failed write like any other.
        const std::string usage = UsageText();
        int cause = 0;
        if (std::fwrite(usage.data(), 1, usage.size(), stdout) != usage.size()) cause = errno;
        if (std::fflush(stdout) != 0 && cause == 0) cause = errno;
        if (std::ferror(stdout) && cause == 0) cause = EIO;
        if (cause == 0) return 0;
        error = std::string("cannot write the help text: ") + std::strerror(cause);
    } else if (parsed.status == ParseStatus::Run && Export(parsed.options, error)) {
        return 0;
    }
    std::fprintf(stderr, "render-frames: %s\n", error.c_str());
    return 2;
}

}  // namespace frame_export
