#pragma once
// A field that two threads share word by word with no ordering between
// fields: every load and store is atomic and relaxed, and it reads and
// writes like the plain field it stands for.

#include <atomic>

template <typename T>
class Relaxed {
public:
    constexpr Relaxed(T initial = T()) noexcept : value_(initial) {}
    Relaxed(const Relaxed& other) noexcept : value_(other.load()) {}

    Relaxed& operator=(T v) noexcept
    {
        value_.store(v, std::memory_order_relaxed);
        return *this;
    }
    Relaxed& operator=(const Relaxed& other) noexcept { return *this = other.load(); }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};
