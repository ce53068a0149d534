// wide_clock.hpp - SDL's millisecond count, 32 bits that start again from 0
// after 49.7 days, made into a clock that goes on. Internal: the desktop
// backend and the library's tests include it.
#ifndef SKORN_WIDE_CLOCK_HPP
#define SKORN_WIDE_CLOCK_HPP

#include <atomic>
#include <cstdint>

namespace skorn {
namespace backend {

// Each reading adds what the 32-bit count moved since the latest reading
// (taken on every look and every tick, so far more often than every 24.8
// days, the most a move can be told from a step back). A reading a little
// behind the latest, as one on another thread can be, changes nothing.
// Safe on any thread.
class wide_clock {
public:
    long long read(std::uint32_t count) {
        unsigned long long was = last.load(std::memory_order_relaxed);
        for (;;) {
            const auto moved = static_cast<std::int32_t>(count - static_cast<std::uint32_t>(was));
            if (moved <= 0) return static_cast<long long>(was);
            const unsigned long long now = was + static_cast<unsigned long long>(moved);
            if (last.compare_exchange_weak(was, now, std::memory_order_relaxed)) return static_cast<long long>(now);
        }
    }

private:
    std::atomic<unsigned long long> last{0};
};

}  // namespace backend
}  // namespace skorn

#endif
