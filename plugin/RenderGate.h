#pragma once
// Keeps an engine rebuild on the dispatcher thread apart from the blocks and
// event lists that use the engine on the audio thread. The audio side never
// waits: while the gate is shut it renders silence instead.

#include <atomic>

class RenderGate {
public:
    // Audio thread (or any caller about to use the engine): false while a
    // rebuild runs; a true answer must be paired with leave().
    bool enter()
    {
        users_.fetch_add(1, std::memory_order_seq_cst);
        if (shut_.load(std::memory_order_seq_cst)) {
            users_.fetch_sub(1, std::memory_order_release);
            return false;
        }
        return true;
    }
    void leave() { users_.fetch_sub(1, std::memory_order_release); }

    // Dispatcher thread: shuts the gate and returns once no block is inside.
    void shut();
    // Dispatcher thread: lets blocks in again.
    void open() { shut_.store(false, std::memory_order_release); }

    // Scoped pass for the audio side.
    class Pass {
    public:
        explicit Pass(RenderGate& gate) : gate_(gate), entered_(gate.enter()) {}
        ~Pass()
        {
            if (entered_)
                gate_.leave();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        explicit operator bool() const { return entered_; }

    private:
        RenderGate& gate_;
        bool entered_;
    };

private:
    std::atomic<int> users_{0};
    std::atomic<bool> shut_{false};
};
