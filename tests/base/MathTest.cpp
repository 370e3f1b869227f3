// The shared smoothing: it arrives, never overshoots, keeps to its speed limit and
// survives bad input (the camera and the scroll view both lean on it).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/Math.h"

namespace td {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(MathTest, SmoothDampArrivesWithoutOvershootAndKeepsItsSpeedLimit) {
    struct Case {
        float from, to, maxSpeed;
    };
    for (const Case& c : {Case{0, 10, kInf}, Case{10, -3, kInf}, Case{0, 100, 20}, Case{5, 5, kInf}}) {
        float x = c.from, v = 0;
        const float dt = 1.0f / 60;
        for (int i = 0; i < 600; ++i) {
            const float before = x;
            x = smoothDamp(x, c.to, v, 0.3f, c.maxSpeed, dt);
            EXPECT_LE(std::fabs(x - c.to), std::fabs(before - c.to) + 1e-4f) << c.from << "->" << c.to;
            EXPECT_LE(std::fabs(x - before), c.maxSpeed * dt * 1.01f + 1e-4f) << c.from << "->" << c.to;
        }
        EXPECT_NEAR(x, c.to, 1e-2f) << c.from << "->" << c.to;
    }
    // In three dimensions the limit holds for the length of the step.
    Vec3 p(0), vel(0);
    for (int i = 0; i < 30; ++i) {
        const Vec3 before = p;
        p = smoothDamp(p, Vec3(300, 400, 0), vel, 0.2f, 50, 0.1f);
        EXPECT_LE(glm::length(p - before), 50 * 0.1f * 1.01f + 1e-3f);
    }
}

TEST(MathTest, SmoothDampIgnoresEmptyStepsAndLandsOnTheTargetWhenTheMathBreaks) {
    float v = 3;
    EXPECT_EQ(smoothDamp(1.0f, 9.0f, v, 0.5f, kInf, 0), 1.0f);
    EXPECT_EQ(v, 3);
    v = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(smoothDamp(1.0f, 9.0f, v, 0.5f, kInf, 0.1f), 9.0f);
    EXPECT_EQ(v, 0);
    v = 0;
    EXPECT_EQ(smoothDamp(1.0f, kInf, v, 0.5f, kInf, 0.1f), 1.0f);  // no finite target: stay
    Vec3 vel(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(smoothDamp(Vec3(1), Vec3(2), vel, 0.5f, kInf, 0.1f), Vec3(2));
    EXPECT_EQ(vel, Vec3(0));
}

}  // namespace
}  // namespace td
