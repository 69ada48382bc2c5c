/*
 * Holds one 64-bit word per tag, so a sender's store replaces an unread value and the GUI thread's
 * exchange empties the slot. The opening counter is odd while open; post copies it into the word,
 * and take hands a value out only if that stamp still matches. Until beginOpening has run, post
 * refuses everything.
 */
#include "editor/ParameterMailbox.h"

#include "editor/EditorTags.h"

#include <cstring>

namespace editor {

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the audio thread posts without a lock");

const int32_t ParameterMailbox::kApplyOrder[kSlots] = {
    kTagStatusMemory, kTagFilterRock, kTagFilterMetal, kTagFilterPop, kTagFilterMelody,
    kTagStatusSoloMode, kTagStatusFret, kTagStatusArticulation, kTagStatusString,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

namespace {

constexpr uint32_t kStampMask = 0x7FFFFFFFu;
constexpr uint32_t kFlagBit = 0x80000000u;

}  // namespace

int ParameterMailbox::slotOf(int32_t tag)
{
    if (isParameterTag(tag))
        return tag;
    if (isStatusTag(tag))
        return kNumParameterTags + (tag - kTagStatusMemory);
    // Sixteen controls and five status tags come first, so the four filters take slots 21 to 24,
    // the last of kSlots.
    if (isFilterTag(tag))
        return kNumParameterTags + 5 + (tag - kTagFilterRock);
    return -1;
}

void ParameterMailbox::beginOpening()
{
    const uint32_t s = state_.load(std::memory_order_relaxed);
    state_.store((s & 1u) != 0 ? s : s + 1u, std::memory_order_release);
}

void ParameterMailbox::endOpening()
{
    const uint32_t s = state_.load(std::memory_order_relaxed);
    if ((s & 1u) != 0)
        state_.store(s + 1u, std::memory_order_release);
    // A post that read the odd state just before it changed may still store after this clearing;
    // its old stamp then makes take drop it.
    for (auto& slot : slots_)
        slot.store(0, std::memory_order_relaxed);
}

bool ParameterMailbox::post(int32_t tag, float value, bool flag)
{
    const int slot = slotOf(tag);
    const uint32_t s = state_.load(std::memory_order_acquire);
    if (slot < 0 || (s & 1u) == 0)
        return false;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // An odd state keeps the stamp non-zero, so a full slot never reads empty.
    const uint32_t stamp = (s & kStampMask) | (flag ? kFlagBit : 0u);
    slots_[slot].store(uint64_t(stamp) << 32 | bits, std::memory_order_relaxed);
    return true;
}

bool ParameterMailbox::take(int32_t tag, Letter& out)
{
    const int slot = slotOf(tag);
    if (slot < 0)
        return false;
    // The slot is emptied even when the value is then refused: a word stamped 5 found at state 7
    // is discarded.
    const uint64_t word = slots_[slot].exchange(0, std::memory_order_relaxed);
    const uint32_t stamp = uint32_t(word >> 32);
    const uint32_t s = state_.load(std::memory_order_relaxed);
    if (word == 0 || (s & 1u) == 0 || (stamp & kStampMask) != (s & kStampMask))
        return false;
    const uint32_t bits = uint32_t(word);
    out.tag = tag;
    std::memcpy(&out.value, &bits, sizeof bits);
    out.flag = (stamp & kFlagBit) != 0;
    return true;
}

}  // namespace editor
