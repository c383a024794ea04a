// The pace of a saver's run: when its frames and readouts are due.
#include "common/saver_pace.h"

namespace {

// Microseconds from `now` to `due`, 0 when it has come.
std::int64_t Until(std::uint64_t due, std::uint64_t now) {
    return due > now ? static_cast<std::int64_t>(due - now) : 0;
}

}  // namespace

SaverPace::SaverPace(const PaceSettings& settings, std::uint64_t start, std::uint32_t startTicks)
    : settings_(settings),
      startTicks_(startTicks),
      first_(settings.ticksGiven ? settings.firstTicks : startTicks),
      nextFrame_(start),
      nextReadout_(start + settings.readoutPeriod) {}

PaceStep SaverPace::Take(std::uint64_t now, std::uint32_t nowTicks, bool canShow) {
    PaceStep step;
    if (settings_.still) {
        step.frame = !stillTaken_;
        step.ticks = first_;
        stillTaken_ = true;
    } else if (canShow && now >= nextFrame_ && !Finished()) {
        step.frame = true;
        // Each later frame is the tick step on from the one before, or as far on from the first
        // as time has passed since the start; unsigned, so a wrap of the tick count is no jump.
        step.ticks = settings_.tickStepGiven ? first_ + framesBuilt_ * settings_.tickStep
                                             : first_ + (nowTicks - startTicks_);
        const bool onTime = now - nextFrame_ <= settings_.delay;
        nextFrame_ = (settings_.steady && onTime ? nextFrame_ : now) + settings_.delay;
        ++framesBuilt_;
    }
    if (settings_.readout && now >= nextReadout_) {
        step.readout = true;
        nextReadout_ = now + settings_.readoutPeriod;
    }
    return step;
}

std::int64_t SaverPace::Wait(std::uint64_t now, bool frameWanted) const {
    std::int64_t wait = -1;
    if (frameWanted && !settings_.still && !Finished()) wait = Until(nextFrame_, now);
    if (settings_.readout) {
        const std::int64_t readout = Until(nextReadout_, now);
        wait = wait < 0 ? readout : (readout < wait ? readout : wait);
    }
    return wait;
}

std::int64_t SaverPace::FrameDueIn(std::uint64_t now) const {
    return settings_.still ? -1 : Until(nextFrame_, now);
}

void SaverPace::SetReadout(bool on, std::uint64_t now) {
    settings_.readout = on;
    if (on) nextReadout_ = now + settings_.readoutPeriod;
}

void SaverPace::FrameDueNow(std::uint64_t now) {
    if (now < nextFrame_) nextFrame_ = now;
}

bool SaverPace::Finished() const {
    return !settings_.still && settings_.count != 0 && framesBuilt_ == settings_.count;
}
