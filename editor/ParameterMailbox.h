#pragma once
// What threads other than the editor's GUI thread send to the editor's
// controls and labels, kept per tag until the GUI thread applies it: the
// latest value of a tag wins. The sender never waits and allocates nothing.
//
// Each value is stamped with the opening of the window it was sent to;
// between openings nothing is taken, and a value sent before or during a
// close is dropped when the GUI thread finds it under a later opening.
// A value carries one flag of the moment it was sent (the memory text
// shows whether the plug-in was rendering then).

#include <atomic>
#include <cstdint>

namespace editor {

class ParameterMailbox {
public:
    struct Letter {
        int32_t tag = 0;
        float value = 0.0f;
        bool flag = false;
    };

    // Tags it keeps: the parameter controls, the status channels and the
    // filter switches.
    static bool keeps(int32_t tag) { return slotOf(tag) >= 0; }
    // The order in which the GUI thread applies them: that of the status
    // push's full round (memory, filters, the other texts, the controls).
    static constexpr int kSlots = 25;
    static const int32_t kApplyOrder[kSlots];

    // GUI thread: the window's views stand / are about to go.
    void beginOpening();
    void endOpening();
    // Any thread: an opening takes values now.
    bool isOpen() const { return (state_.load(std::memory_order_acquire) & 1u) != 0; }
    // Any thread: the stamp of the current opening (odd while open), which
    // no other opening shares.
    uint32_t opening() const { return state_.load(std::memory_order_acquire); }

    // Any thread but the GUI thread. False when no opening takes it (or the
    // tag is not kept).
    bool post(int32_t tag, float value, bool flag = false);
    // GUI thread: the tag's value sent to this opening, if one waits.
    bool take(int32_t tag, Letter& out);

private:
    static int slotOf(int32_t tag);

    // Openings begun and ended: odd while one is open. Written by the GUI
    // thread (release, after the views stand), read by senders (acquire).
    std::atomic<uint32_t> state_{0};
    // Per slot: the opening's stamp (with the flag in bit 31) above the
    // value's bits; 0 while empty. Senders store, the GUI thread exchanges;
    // the word carries everything, so relaxed order serves.
    std::atomic<uint64_t> slots_[kSlots] = {};
};

}  // namespace editor
