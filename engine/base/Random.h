#pragma once
// The one random source of the game. A real draw includes both ends; an integer
// draw excludes its upper end. Seeded once at start-up (--seed) and in tests.
#include <cstdint>
#include <random>

namespace td {

class Random {
public:
    static void seed(uint64_t s);
    // Uniform in [a, b], both ends possible.
    static float range(float a, float b);
    // Uniform in [a, b); returns a when b <= a.
    static int range(int a, int b);
    // Uniform in [0, 1].
    static float value();
    static std::mt19937_64& engine();
};

}  // namespace td
