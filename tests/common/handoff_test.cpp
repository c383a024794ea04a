// The lock-free hand-off of the newest value from one thread to another.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "common/handoff.h"

namespace {

// A value that shows whether it was read whole: every word holds the same serial number.
struct Stamped {
    std::uint64_t words[32];
};

Stamped StampOf(std::uint64_t serial) {
    Stamped s;
    for (std::uint64_t& w : s.words) w = serial;
    return s;
}

TEST(Handoff, TheReaderGetsTheNewestValueAndKeepsItUntilANewerOne) {
    Handoff<int> handoff;
    EXPECT_EQ(TakeNewest(handoff), 0);
    Publish(handoff, 7);
    EXPECT_EQ(TakeNewest(handoff), 7);
    EXPECT_EQ(TakeNewest(handoff), 7);
    // Two publications between takes: only the second is seen.
    Publish(handoff, 8);
    Publish(handoff, 9);
    EXPECT_EQ(TakeNewest(handoff), 9);
    EXPECT_EQ(TakeNewest(handoff), 9);
}

TEST(Handoff, ValuesCrossBetweenThreadsWholeAndInOrder) {
    // The writer publishes as fast as it can while the reader takes and checks each value as it
    // would use it: read in full, never torn, never older than the one before.
    Handoff<Stamped> handoff;
    Publish(handoff, StampOf(1));
    constexpr std::uint64_t LastSerial = 200000;
    std::atomic<bool> started{false}, done{false};
    std::uint64_t torn = 0, backwards = 0, taken = 0, last = 0;
    std::thread reader([&] {
        started.store(true);
        do {
            const Stamped& s = TakeNewest(handoff);
            const std::uint64_t serial = s.words[0];
            for (std::uint64_t w : s.words) torn += w != serial;
            backwards += serial < last;
            last = serial;
            ++taken;
        } while (!done.load());
    });
    // The writer starts once the reader is taking, so that the two really run side by side.
    while (!started.load()) std::this_thread::yield();
    for (std::uint64_t serial = 2; serial <= LastSerial; ++serial)
        Publish(handoff, StampOf(serial));
    done.store(true);
    reader.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(backwards, 0u);
    EXPECT_GT(taken, 0u);
    EXPECT_EQ(TakeNewest(handoff).words[31], LastSerial);
}

}  // namespace
