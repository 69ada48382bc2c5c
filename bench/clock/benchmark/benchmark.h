/*
 * Benchmarks register themselves during static initialisation, and the generated main then walks
 * the registry. For each case and argument the runner hands the function a State holding an
 * iteration count; the function's range-for over that State does both the counting and the timing.
 * The function leaves its counters or an error in the State, which the runner reads to choose the
 * next count, keep the fastest run and print a line.
 */
#pragma once
// A plain clock harness with the small part of Google Benchmark's interface
// that our benchmark programs use, for the builds that lack the library
// (the i686 Windows build, run under Wine). Each case runs with a growing
// iteration count until one run lasts long enough, then three more runs;
// the fastest is reported.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond };

// Holds the raw value; the flags are applied only in report, once the run's time is known.
class Counter {
public:
    enum Flags { kDefaults = 0, kIsRate = 1, kInvert = 2 };
    Counter(double v = 0.0, Flags f = kDefaults) : value(v), flags(f) {}
    double value;
    Flags flags;
};
// Without this, or-ing two flags would give an int, which does not convert back to Flags.
inline Counter::Flags operator|(Counter::Flags a, Counter::Flags b)
{
    return Counter::Flags(int(a) | int(b));
}

template <typename T>
inline void DoNotOptimize(T const& value)
{
    // The empty asm takes the value as an input, so it must be computed; the memory clobber keeps
    // earlier stores from being dropped.
    asm volatile("" : : "r,m"(value) : "memory");
}
inline void ClobberMemory()
{
    asm volatile("" : : : "memory");
}

class State {
    using Clock = std::chrono::steady_clock;

public:
    State(int64_t arg, int64_t iterations) : arg_(arg), iterations_(iterations) {}

    int64_t range(int = 0) const { return arg_; }
    int64_t iterations() const { return iterations_; }
    // Ends the loop at its next check, or, when called before the loop, makes begin() hand out no
    // iterations. The caller must still return or break to skip the rest of its body.
    void SkipWithError(const char* message)
    {
        error = message;
        left_ = 0;
    }
    // Banks the time since start_. ResumeTiming must follow before the loop's next check, or that
    // stretch is added twice.
    void PauseTiming() { elapsed_ += Clock::now() - start_; }
    void ResumeTiming() { start_ = Clock::now(); }
    void SetItemsProcessed(int64_t) {}

    // The attribute silences the unused-variable warning for the loop's "_".
    struct __attribute__((unused)) Value {};
    struct Iterator {
        State* state;
        // The comparison does the work: it ignores its operand and uses up one iteration, so the
        // increment has nothing to do.
        bool operator!=(const Iterator&) const { return state->keepRunning(); }
        void operator++() {}
        Value operator*() const { return Value{}; }
    };
    Iterator begin()
    {
        left_ = error.empty() ? iterations_ : 0;
        elapsed_ = Clock::duration::zero();
        start_ = Clock::now();
        return Iterator{this};
    }
    Iterator end() { return Iterator{this}; }

    double seconds() const { return std::chrono::duration<double>(elapsed_).count(); }

    std::map<std::string, Counter> counters;
    std::string error;

private:
    bool keepRunning()
    {
        // With 3 iterations this is true three times; the fourth check stops the clock. Leaving by
        // break skips that last addition.
        if (left_ > 0) {
            --left_;
            return true;
        }
        elapsed_ += Clock::now() - start_;
        return false;
    }

    int64_t arg_;
    int64_t iterations_;
    int64_t left_ = 0;
    Clock::time_point start_;
    Clock::duration elapsed_{};
};

namespace internal {

struct Case {
    std::string name;
    void (*function)(State&);
    std::vector<int64_t> args;
    TimeUnit unit = kNanosecond;

    Case* Arg(int64_t a)
    {
        args.push_back(a);
        return this;
    }
    Case* Unit(TimeUnit u)
    {
        unit = u;
        return this;
    }
    // Nothing to switch: steady_clock already measures elapsed real time.
    Case* UseRealTime() { return this; }
};

inline std::vector<Case*>& registry()
{
    // Built on first use, so it exists whenever a static initialiser registers a case.
    static std::vector<Case*> cases;
    return cases;
}

inline Case* add(const char* name, void (*function)(State&))
{
    Case* c = new Case{name, function, {}, kNanosecond};
    registry().push_back(c);
    return c;
}

inline void report(const Case& c, bool withArg, int64_t arg, const State& best)
{
    std::string name = c.name;
    if (withArg)
        name += "/" + std::to_string(arg);
    if (!best.error.empty()) {
        std::printf("%-36s ERROR: %s\n", name.c_str(), best.error.c_str());
        return;
    }
    const double perIteration = best.seconds() / double(best.iterations());
    const double scale = c.unit == kMillisecond ? 1e3 : c.unit == kMicrosecond ? 1e6 : 1e9;
    const char* unit = c.unit == kMillisecond ? "ms" : c.unit == kMicrosecond ? "us" : "ns";
    std::printf("%-36s %12.1f %s %10lld", name.c_str(), perIteration * scale, unit, (long long)best.iterations());
    for (const auto& [key, counter] : best.counters) {
        // Rate first, then inversion: 512000 frames stored as 0.000512 over 0.5 s give 0.001024,
        // inverted to about 977 ns per frame.
        double v = (counter.flags & Counter::kIsRate) != 0 ? counter.value / best.seconds() : counter.value;
        if ((counter.flags & Counter::kInvert) != 0)
            v = 1.0 / v;
        std::printf(" %s=%g", key.c_str(), v);
    }
    std::printf("\n");
}

inline int runAll(int argc, char** argv)
{
    const char* filter = nullptr;
    // The prefix is 19 characters long; the rest is matched as a plain substring, not a regular
    // expression.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0)
            filter = argv[i] + 19;
    constexpr double kMinSeconds = 0.5;
    for (const Case* c : registry()) {
        std::vector<int64_t> args = c->args;
        const bool withArg = !args.empty();
        // A placeholder makes the loop below run once; withArg keeps it out of the printed name.
        if (!withArg)
            args.push_back(0);
        for (int64_t arg : args) {
            const std::string name = withArg ? c->name + "/" + std::to_string(arg) : c->name;
            if (filter != nullptr && name.find(filter) == std::string::npos)
                continue;
            int64_t n = 1;
            State best(arg, n);
            for (;;) {
                State s(arg, n);
                c->function(s);
                best = s;
                if (!s.error.empty() || s.seconds() >= kMinSeconds || n >= (int64_t(1) << 40))
                    break;
                // Aims at 0.7 s, growing between 2 and 100 times a step. If one iteration takes 1
                // ms, 700 is cut to 100; those 100 take 0.1 s, so the next count is about 700.
                const double grow = s.seconds() > 0.0 ? kMinSeconds * 1.4 / s.seconds() : 100.0;
                n = int64_t(double(n) * (grow > 100.0 ? 100.0 : grow < 2.0 ? 2.0 : grow));
            }
            // The repeats reuse the settled count; one that fails is ignored.
            for (int repeat = 0; repeat < 3 && best.error.empty(); ++repeat) {
                State s(arg, n);
                c->function(s);
                if (s.error.empty() && s.seconds() / double(n) < best.seconds() / double(best.iterations()))
                    best = s;
            }
            report(*c, withArg, arg, best);
            std::fflush(stdout);
        }
    }
    return 0;
}

}  // namespace internal
}  // namespace benchmark

// Two levels are needed so that __LINE__ expands to its number before the paste.
#define ZEN_BENCH_CONCAT2(a, b) a##b
#define ZEN_BENCH_CONCAT(a, b) ZEN_BENCH_CONCAT2(a, b)
// Ends without a semicolon so that ->Arg() and ->Unit() can chain onto the returned Case.
#define BENCHMARK(fn) \
    static ::benchmark::internal::Case* ZEN_BENCH_CONCAT(zenBenchCase, __LINE__) = ::benchmark::internal::add(#fn, fn)
#define BENCHMARK_MAIN() \
    int main(int argc, char** argv) { return ::benchmark::internal::runAll(argc, argv); }
