// The pace of a saver's run, driven by a clock of the test's own: when frames and readouts are
// due, what a still frame, a count, a screen that cannot show a frame and a clock that jumps do
// to them, and how long the run may sleep.
#include "common/saver_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One call of Take at `now` (tick count `ticks`), what it must give, and then the wait.
struct Moment {
    std::uint64_t now;
    std::uint32_t ticks;
    bool canShow;
    bool frame;
    std::uint32_t frameTicks;  // when a frame is due
    bool readout;
    std::int64_t wait;  // Wait(now, canShow) after the call
};

void Play(const char* name, const PaceSettings& settings, const std::vector<Moment>& moments) {
    SCOPED_TRACE(name);
    SaverPace pace(settings, moments.front().now, moments.front().ticks);
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.now);
        const PaceStep step = pace.Take(m.now, m.ticks, m.canShow);
        EXPECT_EQ(step.frame, m.frame);
        if (m.frame) {
            EXPECT_EQ(step.ticks, m.frameTicks);
        }
        EXPECT_EQ(step.readout, m.readout);
        EXPECT_EQ(pace.Wait(m.now, m.canShow), m.wait);
    }
}

TEST(SaverPace, FramesAndReadoutsComeWhenDueAndTheWaitEndsAtTheNext) {
    PaceSettings moving;
    moving.delay = 20000;
    Play("each frame the delay after the last was taken, however late",
         moving,
         {{1000, 7, true, true, 7, false, 20000},
          {15000, 21, true, false, 0, false, 6000},
          {21000, 27, true, true, 27, false, 20000},
          // Held up for 30 ms: one frame now, the next a delay on, no burst to catch up.
          {71000, 77, true, true, 77, false, 20000},
          {72000, 78, true, false, 0, false, 19000},
          {91000, 97, true, true, 97, false, 20000}});

    PaceSettings readout = moving;
    readout.delay = 400000;
    readout.readout = true;
    Play("the readout a period after the start, then a period after each",
         readout,
         {{0, 0, true, true, 0, false, 400000},
          {400000, 400, true, true, 400, false, 100000},
          {500100, 500, true, false, 0, true, 299900},
          {800000, 800, true, true, 800, false, 200100},
          {1000100, 1000, true, false, 0, true, 199900},
          {1200000, 1200, true, true, 1200, false, 300100}});

    PaceSettings still;
    still.still = true;
    Play("a still frame once, at once, seen or not; then nothing is ever due",
         still,
         {{5000, 50, false, true, 50, false, -1}, {9000000, 9000, true, false, 0, false, -1}});
    still.readout = true;
    Play("a still frame with the readout waits for the readout alone",
         still,
         {{0, 0, true, true, 0, false, 500000}, {500000, 500, true, false, 0, true, 500000}});
}

TEST(SaverPace, ASteadyPaceKeepsItsRateBetweenTheDisplaysFrames) {
    // Frames taken only at a display's frames, every 16.7 ms, at 40 frames a second: due every
    // 25 ms from the first, each taken at the display frame that follows.
    PaceSettings steady;
    steady.delay = 25000;
    steady.steady = true;
    Play("taken late by a display frame, due on time again", steady,
         {{0, 0, true, true, 0, false, 25000},
          {16700, 16, true, false, 0, false, 8300},
          {33400, 33, true, true, 33, false, 16600},
          {50100, 50, true, true, 50, false, 24900},
          {66800, 66, true, false, 0, false, 8200},
          {83500, 83, true, true, 83, false, 16500},
          // A pause of more than a delay: the count starts again from now.
          {500000, 500, true, true, 500, false, 25000},
          {525000, 525, true, true, 525, false, 25000}});
}

TEST(SaverPace, TheDelayAndTheReadoutChangeAsTheRunGoes) {
    PaceSettings settings;
    settings.delay = 20000;
    SaverPace pace(settings, 0, 0);
    EXPECT_TRUE(pace.Take(0, 0, true).frame);
    pace.SetDelay(50000);  // from the frame after the next
    EXPECT_TRUE(pace.Take(20000, 20, true).frame);
    EXPECT_EQ(pace.Wait(20000, true), 50000);
    EXPECT_EQ(pace.Wait(20000, false), -1);
    pace.SetReadout(true, 30000);
    EXPECT_EQ(pace.Wait(30000, false), 500000);
    EXPECT_FALSE(pace.Take(529999, 529, false).readout);
    EXPECT_TRUE(pace.Take(530000, 530, false).readout);
    pace.SetReadout(false, 600000);
    EXPECT_FALSE(pace.Take(2000000, 2000, false).readout);
    EXPECT_EQ(pace.Wait(2000000, false), -1);
}

TEST(SaverPace, AFrameThatCannotBeShownStaysDueUntilItCan) {
    PaceSettings settings;
    settings.delay = 20000;
    Play("nobody sees it for a second: no frame meanwhile, one at once when seen",
         settings,
         {{0, 0, true, true, 0, false, 20000},
          {20000, 20, false, false, 0, false, -1},
          {500000, 500, false, false, 0, false, -1},
          {1000000, 1000, true, true, 1000, false, 20000},
          {1020000, 1020, true, true, 1020, false, 20000}});
    settings.readout = true;
    Play("the readout goes on meanwhile",
         settings,
         {{0, 0, true, true, 0, false, 20000},
          {20000, 20, false, false, 0, false, 480000},
          {500000, 500, false, false, 0, true, 500000}});
}

TEST(SaverPace, ACountEndsTheRunAfterItsLastFrame) {
    PaceSettings settings;
    settings.delay = 1000;
    settings.count = 2;
    SaverPace pace(settings, 0, 0);
    EXPECT_TRUE(pace.Take(0, 0, true).frame);
    EXPECT_FALSE(pace.Finished());
    EXPECT_TRUE(pace.Take(1000, 1, true).frame);
    EXPECT_TRUE(pace.Finished());
    EXPECT_FALSE(pace.Take(5000, 5, true).frame);
    EXPECT_EQ(pace.Wait(5000, true), -1);
    // A still frame has no count to reach.
    settings.still = true;
    SaverPace still(settings, 0, 0);
    EXPECT_TRUE(still.Take(0, 0, true).frame);
    EXPECT_FALSE(still.Finished());
}

TEST(SaverPace, TicksFollowTheClockOrTheStepFromTheFirst) {
    PaceSettings stepped;
    stepped.delay = 1000;
    stepped.ticksGiven = true;
    stepped.firstTicks = 0xFFFFFFF0u;
    stepped.tickStepGiven = true;
    stepped.tickStep = 16;
    // By the step, whenever each is taken; the tick count wraps as the system's does.
    Play("given ticks and step", stepped,
         {{0, 100, true, true, 0xFFFFFFF0u, false, 1000},
          {5000, 900, true, true, 0, false, 1000},
          {6000, 901, true, true, 16, false, 1000}});
    PaceSettings timed;
    timed.delay = 1000;
    timed.ticksGiven = true;
    timed.firstTicks = 5000;
    // As far on from the first as the clock's tick count, across its wrap.
    Play("given ticks, clock's time", timed,
         {{0, 0xFFFFFF00u, true, true, 5000, false, 1000},
          {3000000, 0x100, true, true, 5512, false, 1000}});
    // Without -ticks, the first frame's tick count is the start's.
    SaverPace fromStart(PaceSettings{}, 0, 42);
    EXPECT_EQ(fromStart.FirstTicks(), 42u);
}

TEST(SaverPace, AFrameMadeDueNowComesAtOnce) {
    PaceSettings settings;
    settings.delay = 20000;
    SaverPace pace(settings, 0, 0);
    EXPECT_TRUE(pace.Take(0, 0, true).frame);
    EXPECT_EQ(pace.FrameDueIn(5000), 15000);
    pace.FrameDueNow(5000);
    EXPECT_EQ(pace.FrameDueIn(5000), 0);
    EXPECT_TRUE(pace.Take(5000, 5, true).frame);
    EXPECT_EQ(pace.FrameDueIn(5000), 20000);
    // Never later than it was due.
    pace.FrameDueNow(30000);
    EXPECT_EQ(pace.FrameDueIn(25000), 0);
}

}  // namespace
