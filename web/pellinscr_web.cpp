// The web page's module: the renderer set up and driven by the page's script, which reads each
// frame as a picture of 480 x 480 RGBA pixels, rows top-down, the layout of a canvas's ImageData,
// or, with each frame pixel a block of zoom x zoom canvas pixels, as the pieces of it that changed.
// It needs nothing from the browser: all its memory is its own, fixed at build time.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/fps_text.h"
#include "common/frame_parts.h"
#include "common/frame_picture.h"
#include "common/frame_zoom.h"
#include "common/saver_pace.h"
#include "common/readout_glyphs.h"
#include "common/saver_settings.h"
#include "common/screen_layout.h"
#include "render/frame.h"
#include "render/scene.h"
#include "render/setup.h"
#include "web/page_address.h"

namespace {

// The readout's size at zoom 1.
constexpr int ReadoutWidth = FpsTextLength * GlyphAdvance, ReadoutHeight = GlyphHeight;

// Each pixel's bytes R, G, B, A in memory are, in WebAssembly's little-endian words, 0xAABBGGRR:
// a frame's grey 0x00RRGGBB with the alpha byte set is the same colour, opaque.
constexpr std::uint32_t Opaque = 0xFF000000u;

PointParam points[MaxSaverPoints];
std::uint32_t frame[FramePixels];
std::uint32_t picture[FramePixels];
std::uint32_t readout[ReadoutWidth * MaxZoom * ReadoutHeight * MaxZoom];

// Canvas pixels a side of each frame pixel, 1 to MaxZoom.
std::int32_t zoom = 1;

// The picture, at zoom 1, follows the frame pixel by pixel where the renderer lists what it lit:
// when it is asked for, the pixels its own frame lit are made black and the new frame's are
// written. Without the list it is written whole.
FramePicture pictureHolds;

// Above zoom 1 the enlarged frame is too large to put whole on the canvas at each frame: what the
// canvas shows is followed by parts, and the parts a new frame changes are put, enlarged, piece by
// piece, each a band of rows at most, through one picture of a piece.
ShownFrame canvasShows;
bool canvasLost = true;  // the canvas holds no frame known here: the next is put whole
std::uint32_t piece[FrameSize * MaxZoom * BandRows * MaxZoom];
// The pieces of the last frame, in the enlarged frame's pixels: the whole frame is Bands pieces.
FramePart pieces[Bands];
int pieceCount = 0;
// Each piece's left, top, width and height, for the page.
std::int32_t piecePlaces[Bands * 4];

// The address's query string as the page writes it in, and what it gives: the settings in the
// order of AddressSettings' comment, and the problems, one a line.
constexpr std::uint32_t AddressRoom = 256 * 1024;
char addressText[AddressRoom];
std::uint32_t addressSettings[10];
char addressProblems[ProblemsRoom];

// The pace of the frames and the readout, on the page's clock, whose milliseconds are the tick
// count: steady, since frames are taken only at the display's frames.
SaverPace pace(PaceSettings{}, 0, 0);
PaceStep paceStep;

// Where the picture holds the frame's pixel `index`: the frame's rows run bottom-up, as
// CopyEnlarged reads them, the picture's top-down.
std::uint32_t PictureAt(std::uint32_t index) {
    return (FrameSize - 1 - index / FrameSize) * FrameSize + index % FrameSize;
}

std::uint64_t Micros(std::uint32_t milliseconds) {
    return std::uint64_t{milliseconds} * 1000;
}

// Microseconds from one frame to the next at `rate` frames a second (at least 1), to the nearest.
std::uint32_t DelayAt(std::uint32_t rate) {
    rate = rate < 1 ? 1 : rate;
    return (1000000 + rate / 2) / rate;
}

}  // namespace

extern "C" {

// Seeds `count` points (MinSaverPoints to MaxSaverPoints; anything else is refused with 0) with the
// full-screen shading, or with the preview's white points, and puts the schedule so that the next
// frame built is frame `firstFrame`.
EMSCRIPTEN_KEEPALIVE int StartFrames(std::uint32_t count, std::uint32_t firstFrame, int preview) {
    if (count < MinSaverPoints || count > MaxSaverPoints) return 0;
    SetUpRenderer(count, points, frame);
    pictureHolds.Forget();
    canvasLost = true;
    SetShading(preview != 0 ? Shading::Preview : Shading::FullScreen);
    SeekSchedule(firstFrame);
    return 1;
}

// Builds the next frame at the millisecond tick count `ticks`, counted for the readout.
EMSCRIPTEN_KEEPALIVE void BuildFrameAt(std::uint32_t ticks) {
    framesSinceFps.fetch_add(1);
    ClearFrame();
    scene.frameTicks = ticks;
    BuildFrame();
}

// Starts the readout's count afresh at the millisecond time `time`.
EMSCRIPTEN_KEEPALIVE void StartReadout(std::uint32_t time) {
    framesSinceFps.store(0);
    lastFpsTicks = time;
}

// The frame rate over the frames built since the last readout, up to the time `time`.
EMSCRIPTEN_KEEPALIVE void UpdateReadout(std::uint32_t time) {
    UpdateFpsText(time);
}

// The last frame as the picture for the canvas at zoom 1.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* Picture() {
    std::int32_t count = 0;
    const std::uint32_t* lit = ListedPixels(count);
    pictureHolds.BringTo(
        lit, count, PictureAt, [](std::uint32_t at) { picture[at] = Opaque; },
        [](std::uint32_t at, std::uint32_t index) { picture[at] = frame[index] | Opaque; },
        [] {
            for (int k = 0; k < FramePixels; ++k) picture[PictureAt(k)] = frame[k] | Opaque;
        });
    return picture;
}

// Takes the zoom `wanted` (1 to MaxZoom), or the largest below it at which the enlarged frame fits
// within width x height canvas pixels, and returns it. Once it changes, the picture and the canvas
// are taken to hold nothing: the canvas is made the new size.
EMSCRIPTEN_KEEPALIVE int SetZoom(int wanted, int width, int height) {
    const std::int32_t fitting = FittingZoom(width, height, std::clamp(wanted, 1, MaxZoom));
    if (fitting != zoom) {
        zoom = fitting;
        pictureHolds.Forget();
        canvasLost = true;
    }
    return zoom;
}

// Lists the pieces of the canvas, above zoom 1, that the last frame changes, and returns how many:
// where either it or the frame the canvas shows lit a pixel, or the whole frame when the canvas
// holds none known. Each piece is then Piece(k), put at PiecePlaces()[4k], [4k + 1].
EMSCRIPTEN_KEEPALIVE int ChangedPieces() {
    std::int32_t count = 0;
    const std::uint32_t* lit = ListedPixels(count);
    const FrameParts litParts =
        lit != nullptr ? PartsHolding(lit, count, FrameRows::BottomUp) : WholeFrame;
    const FrameParts send = canvasShows.Next(litParts, lit != nullptr, canvasLost);
    canvasLost = false;
    pieceCount = 0;
    for (const FramePart& part : send.band) {
        for (int top = part.top; part.left < part.right && top < part.bottom; top += BandRows) {
            FramePart cut = part;
            cut.top = top;
            cut.bottom = std::min(top + BandRows, part.bottom);
            const FramePart at = Enlarged(cut, zoom);
            pieces[pieceCount] = at;
            std::int32_t* place = piecePlaces + 4 * pieceCount++;
            place[0] = at.left, place[1] = at.top;
            place[2] = at.right - at.left, place[3] = at.bottom - at.top;
        }
    }
    return pieceCount;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* PiecePlaces() {
    return piecePlaces;
}

// Piece k of those ChangedPieces listed, as a picture of its width x height RGBA pixels.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* Piece(int k) {
    const FramePart& at = pieces[k];
    const int width = at.right - at.left;
    CopyEnlarged(frame, zoom, at, piece, width);
    for (int p = 0; p < width * (at.bottom - at.top); ++p) piece[p] |= Opaque;
    return piece;
}

// The readout, enlarged as the frame is, as a picture of ReadoutPictureWidth() x
// ReadoutPictureHeight() pixels for a canvas of its own, which the page lays over the top-left
// corner of the frame, or of the screen in full screen.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* ReadoutPicture() {
    const int width = ReadoutWidth * zoom, height = ReadoutHeight * zoom;
    DrawReadout(readout, width, height, 0, 0, zoom);
    for (int p = 0; p < width * height; ++p) readout[p] |= Opaque;
    return readout;
}

// Starts the pace at the page's time `now`, with `rate` frames a second, a still
// frame or moving ones, and the readout or not. The frames' tick counts start from `ticks` when
// `ticksGiven`, else from `startTicks`, the page's time at its start, and go on as its time does.
EMSCRIPTEN_KEEPALIVE void StartPace(std::uint32_t rate, int still, int readout, int ticksGiven,
                                    std::uint32_t ticks, std::uint32_t startTicks,
                                    std::uint32_t now) {
    PaceSettings settings;
    settings.delay = DelayAt(rate);
    settings.steady = true;
    settings.still = still != 0;
    settings.readout = readout != 0;
    settings.ticksGiven = ticksGiven != 0;
    settings.firstTicks = ticks;
    pace = SaverPace(settings, Micros(now), startTicks);
}

// What is due at the page's time `now`, taken: 1 for a frame (at the tick count PaceTicks()), 2
// for the readout, 3 for both, 0 for nothing.
EMSCRIPTEN_KEEPALIVE int TakePace(std::uint32_t now) {
    paceStep = pace.Take(Micros(now), now, true);
    return (paceStep.frame ? 1 : 0) | (paceStep.readout ? 2 : 0);
}

EMSCRIPTEN_KEEPALIVE std::uint32_t PaceTicks() {
    return paceStep.ticks;
}

// Milliseconds from the page's time `now` until the next frame or readout is due, rounded up; -1
// when none ever is (a still frame without the readout).
EMSCRIPTEN_KEEPALIVE int PaceWait(std::uint32_t now) {
    const std::int64_t wait = pace.Wait(Micros(now), true);
    return wait < 0 ? -1 : static_cast<int>((wait + 999) / 1000);
}

EMSCRIPTEN_KEEPALIVE void SetPaceRate(std::uint32_t rate) {
    pace.SetDelay(DelayAt(rate));
}

// Turns the readout on, its first due a period after the page's time `now`, or off.
EMSCRIPTEN_KEEPALIVE void SetPaceReadout(int on, std::uint32_t now) {
    pace.SetReadout(on != 0, Micros(now));
}

// Where the page writes the address's query string, of up to AddressTextSize() bytes. The page's
// address is read here, not in its script, so that the reading is tested and fuzzed natively.
EMSCRIPTEN_KEEPALIVE char* AddressText() {
    return addressText;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t AddressTextSize() {
    return AddressRoom;
}

// Reads the `length` bytes of the query string written in AddressText(); one longer than those
// (whose bytes are not all there) is no address at all, which a problem says. Returns the length
// of the problems, UTF-8 in AddressProblems(), each ending in a newline.
EMSCRIPTEN_KEEPALIVE std::uint32_t ReadAddress(std::uint32_t length) {
    PageAddress address;
    if (length > AddressRoom) {
        address.problems.Add("The address is too long to be read; the defaults are used.\n");
    } else {
        address = ReadPageAddress(std::string_view(addressText, length));
    }
    const PageSettings& s = address.settings;
    const std::uint32_t settings[] = {s.points, s.frame, s.ticks,   s.ticksGiven, s.rate,
                                      s.zoom,   s.still, s.preview, s.fps,        s.scalar};
    static_assert(sizeof settings == sizeof addressSettings);
    std::memcpy(addressSettings, settings, sizeof settings);
    const std::string_view problems = address.problems.View();
    std::memcpy(addressProblems, problems.data(), problems.size());
    return static_cast<std::uint32_t>(problems.size());
}

// The settings of the address last read, each a 32-bit word: points, frame, ticks, whether ticks
// were given, rate, zoom (0 for auto), then the flags still, preview, fps and scalar as 0 or 1.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* AddressSettings() {
    return addressSettings;
}

EMSCRIPTEN_KEEPALIVE const char* AddressProblems() {
    return addressProblems;
}

EMSCRIPTEN_KEEPALIVE int ReadoutPictureWidth() {
    return ReadoutWidth * zoom;
}

EMSCRIPTEN_KEEPALIVE int ReadoutPictureHeight() {
    return ReadoutHeight * zoom;
}

}  // extern "C"
