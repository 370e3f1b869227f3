#pragma once
// Compares two pictures within a tolerance: what differs by more than `channelTolerance`
// (0..255, any channel) counts as a differing pixel; the pictures match when few enough do.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/render/Image.h"

namespace td::test {

struct ImageDiff {
    bool sameSize = false;
    int maxChannel = 0;        // the largest difference of any channel
    double meanChannel = 0;    // mean absolute difference over all channels
    double differing = 0;      // fraction of pixels beyond the tolerance
    std::string describe() const {
        std::ostringstream o;
        if (!sameSize) return "the pictures differ in size";
        o << "max channel difference " << maxChannel << ", mean " << meanChannel << ", " << differing * 100
          << " % of pixels beyond the tolerance";
        return o.str();
    }
};

inline ImageDiff compareImages(const Image& a, const Image& b, int channelTolerance) {
    ImageDiff d;
    d.sameSize = !a.empty() && a.width == b.width && a.height == b.height;
    if (!d.sameSize) return d;
    long long sum = 0, over = 0;
    const size_t pixels = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            const int diff = std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c]));
            worst = std::max(worst, diff);
            sum += diff;
        }
        d.maxChannel = std::max(d.maxChannel, worst);
        if (worst > channelTolerance) ++over;
    }
    d.meanChannel = static_cast<double>(sum) / static_cast<double>(pixels * 4);
    d.differing = static_cast<double>(over) / static_cast<double>(pixels);
    return d;
}

// Edges of anti-aliased shapes land a little differently on different rasterisers: a match
// allows a few pixels beyond the tolerance and a small mean difference.
inline bool imagesMatch(const ImageDiff& d, double maxDiffering = 0.01, double maxMean = 2.0) {
    return d.sameSize && d.differing <= maxDiffering && d.meanChannel <= maxMean;
}

}  // namespace td::test
