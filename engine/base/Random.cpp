/*
 * Draws random numbers for the game from one shared generator, so the seed fixes the sequence that
 * value() and both range() calls consume.
 */
#include "engine/base/Random.h"

#include <cmath>

namespace td {

std::mt19937_64& Random::engine() {
    static std::mt19937_64 e(0x7d011u);
    return e;
}

void Random::seed(uint64_t s) { engine().seed(s); }

float Random::value() {
    // 24 random bits mapped onto [0, 1] inclusive at both ends.
    uint64_t bits = engine()() >> 40;
    return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

float Random::range(float a, float b) {
    // No draw is made when an end is not finite: the result is a if that is finite, else 0.
    if (!std::isfinite(a) || !std::isfinite(b)) return std::isfinite(a) ? a : 0.0f;
    return a + (b - a) * value();
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    // Subtracted in 64 bits because b - a can overflow an int. range(3, 6) has span 3, draws 0 to
    // 2 and gives 3, 4 or 5.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    std::uniform_int_distribution<uint64_t> d(0, span - 1);
    return static_cast<int>(a + static_cast<int64_t>(d(engine())));
}

}  // namespace td
