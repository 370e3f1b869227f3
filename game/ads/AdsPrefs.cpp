/*
 * Guards the float preferences in both directions and formats floats for the log.
 */
#include "game/ads/AdsPrefs.h"

#include <cmath>
#include <cstdio>

#include "engine/platform/Prefs.h"

namespace td::adsprefs {

// The bounds are inclusive and `def` itself is not checked. With a ceiling of 86400, a stored
// 90000 gives `def`.
float read(const char* key, float def, float lo, float hi) {
    const float v = Prefs::getFloat(key, def);
    return std::isfinite(v) && v >= lo && v <= hi ? v : def;
}

void write(const char* key, float value) {
    // A non-finite value is dropped, leaving the stored one in place.
    if (std::isfinite(value)) Prefs::setFloat(key, value);
}

std::string text(float v) {
    char buf[32];
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9f)
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    else
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace td::adsprefs
