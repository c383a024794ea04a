// When a saver's run builds its next frame and brings its readout up to date, and how long it may
// sleep meanwhile: the one clock of the front ends' frame loops, in microseconds of a monotonic
// clock, pure arithmetic tested with a clock of the test's own.
#pragma once

#include <cstdint>

// How a run paces itself.
struct PaceSettings {
    std::uint32_t delay = 20000;  // microseconds from the start of one frame to the next
    // Each frame due a delay after the one before was due, rather than after it was taken: the
    // rate then holds where frames are taken only at a display's frames. One taken more than a
    // delay late (after a pause) starts the count again from then.
    bool steady = false;
    bool still = false;           // one frame, built at once and kept
    std::uint32_t count = 0;      // moving frames to build before the run ends; 0 for no end
    bool readout = false;         // the frame-rate readout, brought up to date once a period
    std::uint64_t readoutPeriod = 500000;  // microseconds
    // The first frame's tick count, when given; else the tick count at the start.
    bool ticksGiven = false;
    std::uint32_t firstTicks = 0;
    // The tick count from one frame to the next, when given; else each frame takes the tick count
    // of the moment it is built.
    bool tickStepGiven = false;
    std::uint32_t tickStep = 0;
};

// What is due at one moment.
struct PaceStep {
    bool frame = false;      // build the next frame, at tick count `ticks`, and show it
    std::uint32_t ticks = 0;
    bool readout = false;    // bring the readout up to date and show it
};

class SaverPace {
  public:
    // A run that starts at `start`, a moment of the clock whose millisecond tick count is
    // `startTicks`. The first frame is due at once, the first readout a period later.
    SaverPace(const PaceSettings& settings, std::uint64_t start, std::uint32_t startTicks);

    // What is due at `now`, tick count `nowTicks`, taken: it is not due again. A moving frame is
    // taken only when `canShow` (somebody can see it and a screen can take it); until then it
    // stays due, and is taken at once when it can be shown. The next frame is due `delay` after
    // this one is taken (or, `steady`, after this one was due), however long this one takes to
    // build, so that a run held up (or a clock that jumps) goes on at its pace without a burst of
    // frames to catch up. A still frame is taken once, at the first call, whether or not it can
    // be shown.
    PaceStep Take(std::uint64_t now, std::uint32_t nowTicks, bool canShow);

    // Microseconds from `now` until the next frame or readout is due, 0 when one is due already;
    // -1 when none is ever due (a still frame without the readout). The frame counts only when
    // `frameWanted`: a front end that cannot show one waits for something else to tell it when it
    // can.
    std::int64_t Wait(std::uint64_t now, bool frameWanted) const;

    // Microseconds from `now` until the next moving frame is due, 0 when due already; -1 for a
    // still frame.
    std::int64_t FrameDueIn(std::uint64_t now) const;

    // The delay from now on, for the frames after the next.
    void SetDelay(std::uint32_t delay) { settings_.delay = delay; }

    // Turns the readout on, its first due a period after `now`, or off.
    void SetReadout(bool on, std::uint64_t now);

    // Makes the next moving frame due at once: the last one can no longer be shown as it was.
    void FrameDueNow(std::uint64_t now);

    // The tick count of the first frame, with which a still frame is built again.
    std::uint32_t FirstTicks() const { return first_; }

    // Whether the run has built the moving frames it was to build.
    bool Finished() const;

  private:
    PaceSettings settings_;
    std::uint32_t startTicks_, first_;
    std::uint64_t nextFrame_, nextReadout_;
    std::uint32_t framesBuilt_ = 0;
    bool stillTaken_ = false;
};
