// The bookkeeping of a picture that shows the frame: two pictures taking frames by turns, as a
// compositor's buffers do, each brought from whatever older frame it holds to the new one by its
// changes alone, checked pixel by pixel against the frame; and the parts a screen is sent.
#include "common/frame_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Small frames of 8 x 8 pixels stand for the renderer's: the bookkeeping knows no size.
constexpr int Side = 8;
using Frame = std::vector<std::uint32_t>;

// A picture 10 pixels wide and 9 tall that shows the frame's columns 1 to 7 and rows 0 to 6 with
// its corner at (3, 1): the frame's column 0 and row 7 lie off it, as on a monitor smaller than
// the frame. Around that part it holds a colour of its own, which no frame may touch.
constexpr int Width = 10, Height = 9, AtX = 3, AtY = 1, FromX = 1, Across = 7, Down = 7;
constexpr std::uint32_t Around = 0x777777u;

struct Picture {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(Width * Height, Around);
    FramePicture track;
};

std::uint32_t PlaceOf(std::uint32_t index) {
    const int x = static_cast<int>(index) % Side - FromX, y = static_cast<int>(index) / Side;
    if (x < 0 || x >= Across || y >= Down) return NotShown;
    return static_cast<std::uint32_t>((AtY + y) * Width + AtX + x);
}

// What the picture must hold after showing the frame.
std::vector<std::uint32_t> Expected(const Frame& frame) {
    std::vector<std::uint32_t> want(Width * Height, Around);
    for (int i = 0; i < Side * Side; ++i) {
        const std::uint32_t at = PlaceOf(static_cast<std::uint32_t>(i));
        if (at != NotShown) want[at] = frame[static_cast<std::size_t>(i)];
    }
    return want;
}

// The frame's lit pixels, as the renderer lists them.
std::vector<std::uint32_t> Lit(const Frame& frame) {
    std::vector<std::uint32_t> lit;
    for (int i = 0; i < Side * Side; ++i)
        if (frame[static_cast<std::size_t>(i)] != 0) lit.push_back(static_cast<std::uint32_t>(i));
    return lit;
}

// A frame lighting the given pixels, each with a grey of its own.
Frame Lighting(std::initializer_list<int> pixels) {
    Frame frame(Side * Side, 0);
    std::uint32_t grey = 0x101010u;
    for (int at : pixels) frame[static_cast<std::size_t>(at)] = grey += 0x010101u;
    return frame;
}

// Brings the picture to the frame, writing as a front end does; true when only changes were.
bool Show(Picture& p, const Frame& frame, bool listed) {
    std::vector<std::uint32_t> lit = Lit(frame);
    // A list of no pixels is still a list.
    lit.reserve(1);
    return p.track.BringTo(
        listed ? lit.data() : nullptr, static_cast<std::int32_t>(lit.size()), PlaceOf,
        [&](std::uint32_t at) { p.pixels[at] = 0; },
        [&](std::uint32_t at, std::uint32_t index) { p.pixels[at] = frame[index]; },
        [&] {
            for (std::uint32_t i = 0; i < Side * Side; ++i)
                if (PlaceOf(i) != NotShown) p.pixels[PlaceOf(i)] = frame[i];
        });
}

TEST(FramePicture, TwoPicturesByTurnsEachHoldTheNewFrameExactly) {
    // Pixel 0 and row 7 are never shown; 9 and 18 are lit in one frame and not in the next that
    // the same picture takes, two frames on.
    const Frame frames[] = {
        Lighting({0, 9, 18, 27}), Lighting({9, 10, 63}), Lighting({27, 28, 36}),
        Lighting({18, 36, 45}),   Lighting({}),          Lighting({1, 2, 3, 62}),
        Lighting({9, 54}),
    };
    struct Turn {
        int picture;  // which of the two takes the frame
        bool listed;  // whether the renderer listed its pixels
        bool changesOnly;
    };
    const Turn turns[] = {
        {0, true, false},  // new picture of unknown contents: written whole
        {1, true, false},
        {0, true, true},   // from two frames back: 0, 9 and 18 go black
        {0, true, true},   // the other picture given back late: the same one again
        {1, true, true},   // from three frames back
        {1, false, false}, // not listed: written whole, and the next whole too
        {1, true, false},
    };
    Picture pictures[2];
    for (std::size_t k = 0; k < std::size(turns); ++k) {
        SCOPED_TRACE(k);
        Picture& p = pictures[turns[k].picture];
        EXPECT_EQ(Show(p, frames[k], turns[k].listed), turns[k].changesOnly);
        EXPECT_EQ(p.pixels, Expected(frames[k]));
    }
}

TEST(FramePicture, ABlankPictureNeedsOnlyTheLitPixelsAndAForgottenOneIsWrittenWhole) {
    Picture p;
    std::fill(p.pixels.begin(), p.pixels.end(), 0);
    p.track.Blank();
    const Frame first = Lighting({10, 20});
    EXPECT_TRUE(Show(p, first, true));
    std::vector<std::uint32_t> want = Expected(first);
    for (std::uint32_t& pixel : want)
        if (pixel == Around) pixel = 0;
    EXPECT_EQ(p.pixels, want);
    // Written over by something else (a resize, say): its places are no longer the picture's.
    std::fill(p.pixels.begin(), p.pixels.end(), Around);
    p.track.Forget();
    const Frame second = Lighting({11});
    EXPECT_FALSE(Show(p, second, true));
    EXPECT_EQ(p.pixels, Expected(second));
}

TEST(FramePicture, AFrameDrawnStraightInIsBlackenedAtItsPlacesBeforeTheNext) {
    std::vector<std::uint32_t> pixels(Width * Height, 5);
    FramePicture track;
    int wholeBlackened = 0;
    const auto black = [&](std::uint32_t at) { pixels[at] = 0; };
    track.Blacken(black, [&] { ++wholeBlackened; });
    EXPECT_EQ(wholeBlackened, 1);  // nothing known yet
    // The renderer drew at offsets 2 and 13 from the part's corner at place 11.
    const std::uint32_t drawn[] = {2, 13};
    pixels[13] = pixels[24] = 9;
    track.Drawn(11, drawn, 2);
    track.Blacken(black, [&] { ++wholeBlackened; });
    EXPECT_EQ(wholeBlackened, 1);
    EXPECT_EQ(pixels[13], 0u);
    EXPECT_EQ(pixels[24], 0u);
    EXPECT_EQ(pixels[12], 5u);
    // Not listed: the next one blackens the whole part.
    track.Drawn(11, nullptr, 0);
    track.Blacken(black, [&] { ++wholeBlackened; });
    EXPECT_EQ(wholeBlackened, 2);
}

TEST(ShownFrame, SendsBothFramesPartsOrTheWholeFrame) {
    FrameParts a, b;
    a.band[0] = {10, 0, 20, 5};
    b.band[0] = {15, 2, 40, 8};
    b.band[3] = {0, 100, 5, 101};
    FrameParts ab = a;
    ab.band[0] = {10, 0, 40, 8};
    ab.band[3] = b.band[3];
    ShownFrame shown;
    const auto same = [](const FrameParts& x, const FrameParts& y) {
        for (int k = 0; k < Bands; ++k)
            if (!(x.band[k] == y.band[k])) return false;
        return true;
    };
    EXPECT_TRUE(same(shown.Next(a, true, false), WholeFrame));  // nothing shown before
    EXPECT_TRUE(same(shown.Next(b, true, false), ab));
    EXPECT_TRUE(same(shown.Next(a, true, true), WholeFrame));   // the screen's picture was lost
    EXPECT_TRUE(same(shown.Next(b, false, false), WholeFrame)); // not listed
    EXPECT_TRUE(same(shown.Next(a, true, false), WholeFrame));  // after one that was not
    EXPECT_TRUE(same(shown.Next(b, true, false), ab));
}

}  // namespace
