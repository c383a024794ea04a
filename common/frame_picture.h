// What a picture that shows the frame holds of it, pixel by pixel: the places in the picture of
// the pixels its frame lit, the rest black. A front end brings such a picture (an image, a shared
// buffer, a canvas's pixels) from one frame to the next by changing only the pixels that either
// frame lit, and tells the screen only the parts of the frame that either frame lit. Pure
// bookkeeping: the front end does the writing, through the calls it hands in.
#pragma once

#include <cstdint>

#include "common/frame_parts.h"
#include "render/frame.h"

// The place given for a pixel of the frame that the picture does not show.
inline constexpr std::uint32_t NotShown = 0xFFFFFFFFu;

class FramePicture {
  public:
    // The picture holds something unknown (it was written some other way): the next frame is
    // written whole.
    void Forget() {
        known_ = false;
        count_ = 0;
    }

    // The picture is black all over (new memory, say): the next frame need only light its pixels.
    void Blank() {
        known_ = true;
        count_ = 0;
    }

    // Brings the picture to a new frame whose lit pixels the renderer listed, `count` indices into
    // the frame at `lit`, or did not list (`lit` null). place(index) is where the picture holds
    // the frame's pixel `index`, or NotShown. When the places of the picture's own frame are known
    // and the new frame is listed: black(place) for each of the old places, then write(place,
    // index) for each pixel of the new frame that the picture shows, so that a pixel both light
    // ends with the new frame's value. Otherwise whole() writes all the picture shows of the new
    // frame. Returns whether only the changes were written.
    template <class PlaceOf, class Black, class Write, class Whole>
    bool BringTo(const std::uint32_t* lit, std::int32_t count, PlaceOf place, Black black,
                 Write write, Whole whole) {
        const bool listed = lit != nullptr && count <= ListedPointLimit;
        const bool changes = known_ && listed;
        if (changes) {
            for (std::int32_t k = 0; k < count_; ++k) black(places_[k]);
        } else {
            whole();
        }
        count_ = 0;
        known_ = listed;
        for (std::int32_t k = 0; known_ && k < count; ++k) {
            const std::uint32_t at = place(lit[k]);
            if (at == NotShown) continue;
            if (changes) write(at, lit[k]);
            places_[count_++] = at;
        }
        return changes;
    }

    // Before a frame is drawn straight into the picture: black(place) where its own frame lit a
    // pixel, or blackAll() when those places are not known; the picture then holds a black frame.
    template <class Black, class BlackAll>
    void Blacken(Black black, BlackAll blackAll) {
        if (known_) {
            for (std::int32_t k = 0; k < count_; ++k) black(places_[k]);
        } else {
            blackAll();
        }
        Blank();
    }

    // After a frame was drawn straight into the picture: its lit pixels are at `origin` plus each
    // of the `count` offsets at `lit`, or are not known (`lit` null).
    void Drawn(std::uint32_t origin, const std::uint32_t* lit, std::int32_t count) {
        known_ = lit != nullptr && count <= ListedPointLimit;
        count_ = known_ ? count : 0;
        for (std::int32_t k = 0; k < count_; ++k) places_[k] = origin + lit[k];
    }

  private:
    bool known_ = false;
    // The places, as many as the renderer lists at most: no memory is taken as the run goes.
    std::int32_t count_ = 0;
    std::uint32_t places_[ListedPointLimit];
};

// What a screen shows of the frame, by parts, so that a new frame is sent (or told the compositor)
// only where it or the one shown before lit a pixel.
class ShownFrame {
  public:
    // The parts to send for a new frame whose lit pixels lie in `lit`: those of both frames, or
    // the whole frame when `whole` (the screen's picture was lost, or moved) or when either frame
    // was not listed. `listed` says whether the new frame was; its parts are then the screen's.
    FrameParts Next(const FrameParts& lit, bool listed, bool whole) {
        const FrameParts send = whole || !listed_ || !listed ? WholeFrame : Union(shown_, lit);
        shown_ = listed ? lit : WholeFrame;
        listed_ = listed;
        return send;
    }

  private:
    FrameParts shown_ = WholeFrame;
    bool listed_ = false;
};
