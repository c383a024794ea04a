// Hands the newest of a series of values from one writer thread to one reader thread with no lock
// and no waiting on either side. There are three slots: the writer owns one, the reader owns one,
// and the third lies between them. Publishing fills the writer's slot and trades it for the one
// between; taking trades the reader's slot for the one between when that holds something newer.
// So neither side ever touches a slot the other may be using, and the reader always sees a value
// whole, never one that is half written.
#pragma once

#include <atomic>

template <typename T>
struct Handoff {
    T slots[3] = {};
    // Index of the slot between the two sides, with FreshBit set when it holds a value that the
    // reader has not taken yet.
    std::atomic<unsigned> between{1};
    unsigned writerSlot = 2;
    unsigned readerSlot = 0;

    static constexpr unsigned FreshBit = 4;
    static constexpr unsigned SlotMask = 3;
};

// Writer side: makes value the newest one.
template <typename T>
void Publish(Handoff<T>& handoff, const T& value) {
    handoff.slots[handoff.writerSlot] = value;
    handoff.writerSlot =
        handoff.between.exchange(handoff.writerSlot | Handoff<T>::FreshBit) & Handoff<T>::SlotMask;
}

// Reader side: the newest value published, or the one taken last time when nothing newer came
// (a default T before the first publication). It stays valid until the reader's next call.
template <typename T>
const T& TakeNewest(Handoff<T>& handoff) {
    if (handoff.between.load() & Handoff<T>::FreshBit)
        handoff.readerSlot = handoff.between.exchange(handoff.readerSlot) & Handoff<T>::SlotMask;
    return handoff.slots[handoff.readerSlot];
}
