// soundgen: synthesises the game's sound clips as 22050 Hz, 16-bit mono WAV files.
//
//   soundgen OUTPUT_DIR [clip ...]     (no clip names: all of them)
//
// Every clip is built from a few classic pieces: oscillators with pitch sweeps,
// exponential envelopes, white noise through one-pole and biquad filters, a plucked
// string, formant filters for the voice sounds, and a small sequencer for the menu
// music. The random source is seeded per clip, so every run writes the same bytes.
// Loops (engine, saw, music) are rendered circularly: what rings past the end is
// added to the start, and filters run over the buffer twice so their state at the
// seam is the steady one; the loop points are therefore silent to the ear.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using Samples = std::vector<double>;

size_t frames(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }
double timeOf(size_t i) { return static_cast<double>(i) / kRate; }

// xorshift64*: small, fast and the same on every platform.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double noise() { return uniform() * 2 - 1; }

private:
    uint64_t s_;
};

uint64_t hashName(const std::string& n) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : n) h = (h ^ c) * 1099511628211ull;
    return h;
}

// ---- filters ----

struct OnePoleLP {
    double a = 0, z = 0;
    void setCutoff(double hz) { a = 1 - std::exp(-kTwoPi * std::clamp(hz, 1.0, kRate * 0.49) / kRate); }
    double operator()(double x) { return z += a * (x - z); }
};

struct OnePoleHP {
    OnePoleLP lp;
    void setCutoff(double hz) { lp.setCutoff(hz); }
    double operator()(double x) { return x - lp(x); }
};

// RBJ cookbook biquad (band-pass with constant 0 dB peak gain, low-pass, high-pass).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    enum Kind { BandPass, LowPass, HighPass };
    void set(Kind k, double hz, double q) {
        hz = std::clamp(hz, 10.0, kRate * 0.45);
        const double w = kTwoPi * hz / kRate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        switch (k) {
            case BandPass:
                b0 = alpha / a0;
                b1 = 0;
                b2 = -alpha / a0;
                break;
            case LowPass:
                b0 = (1 - cw) / 2 / a0;
                b1 = (1 - cw) / a0;
                b2 = b0;
                break;
            case HighPass:
                b0 = (1 + cw) / 2 / a0;
                b1 = -(1 + cw) / a0;
                b2 = b0;
                break;
        }
        a1 = -2 * cw / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// ---- oscillators ----

// Band-limited sawtooth by polyBLEP, so bright voices do not alias.
struct Saw {
    double phase = 0;
    double operator()(double hz) {
        const double dt = hz / kRate;
        phase += dt;
        if (phase >= 1) phase -= 1;
        double v = 2 * phase - 1;
        if (phase < dt) {
            const double t = phase / dt;
            v -= t + t - t * t - 1;
        } else if (phase > 1 - dt) {
            const double t = (phase - 1) / dt;
            v -= t * t + t + t + 1;
        }
        return v;
    }
};

struct Sine {
    double phase = 0;
    double operator()(double hz) {
        phase += hz / kRate;
        phase -= std::floor(phase);
        return std::sin(kTwoPi * phase);
    }
};

double decay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }
// Linear attack into an exponential decay.
double hitEnv(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

// ---- finishing ----

void fadeEdges(Samples& s, double inSec, double outSec) {
    const size_t fi = std::min(s.size(), frames(inSec)), fo = std::min(s.size(), frames(outSec));
    for (size_t i = 0; i < fi; ++i) s[i] *= static_cast<double>(i) / static_cast<double>(fi);
    for (size_t i = 0; i < fo; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fo);
}

void removeDc(Samples& s, bool circular) {
    // A gentle 20 Hz high-pass; for loops it runs twice so the seam is clean.
    OnePoleHP hp;
    hp.setCutoff(20);
    if (circular)
        for (double v : s) hp(v);
    for (double& v : s) v = hp(v);
}

void normalize(Samples& s, double peak) {
    double m = 0;
    for (double v : s) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    for (double& v : s) v *= peak / m;
}

bool writeWav(const std::string& path, const Samples& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (double v : s) {
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

// ---- the clips ----

// A body hit: a falling low thump with a muffled slap of noise.
Samples hit(Rng& r) {
    Samples s(frames(0.28));
    Sine body;
    OnePoleLP lp;
    lp.setCutoff(900);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        const double f = 55 + 110 * std::exp(-t / 0.03);
        s[i] = 0.9 * body(f) * hitEnv(t, 0.002, 0.07) + 0.7 * lp(r.noise()) * hitEnv(t, 0.001, 0.025);
    }
    return s;
}

// A bone breaking: a quick series of dry cracks, each ringing briefly like a stick.
Samples boneCrack(Rng& r) {
    Samples s(frames(0.32));
    const double cracks[] = {0.0, 0.011, 0.027, 0.052};
    const double gains[] = {1.0, 0.7, 0.55, 0.3};
    for (int k = 0; k < 4; ++k) {
        Biquad ring1, ring2;
        ring1.set(Biquad::BandPass, r.range(1500, 2100), 12);
        ring2.set(Biquad::BandPass, r.range(2600, 3400), 10);
        OnePoleHP hp;
        hp.setCutoff(1200);
        const size_t start = frames(cracks[k]);
        for (size_t i = start; i < s.size(); ++i) {
            const double t = timeOf(i - start);
            const double exc = r.noise() * decay(t, 0.0025);
            s[i] += gains[k] * (0.8 * hp(exc) + 5.0 * ring1(exc) + 3.5 * ring2(exc)) * decay(t, 0.05);
        }
    }
    // The snap's dull body underneath.
    Sine low;
    for (size_t i = 0; i < s.size(); ++i) s[i] += 0.25 * low(180 - 80 * timeOf(i)) * hitEnv(timeOf(i), 0.001, 0.03);
    return s;
}

// A voice through three formant filters whose centres glide from `from` to `to`.
struct Vowel {
    double f1, f2, f3;
};
Samples voice(Rng& r, double seconds, const std::function<double(double)>& pitch, Vowel from, Vowel to,
              const std::function<double(double)>& env, double breath) {
    Samples s(frames(seconds));
    Saw glottis;
    Biquad b1, b2, b3;
    OnePoleLP jitter;
    jitter.setCutoff(30);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i), u = std::clamp(t / seconds, 0.0, 1.0);
        if (i % 32 == 0) {
            const double m = u * u * (3 - 2 * u);
            b1.set(Biquad::BandPass, from.f1 + (to.f1 - from.f1) * m, 6);
            b2.set(Biquad::BandPass, from.f2 + (to.f2 - from.f2) * m, 8);
            b3.set(Biquad::BandPass, from.f3 + (to.f3 - from.f3) * m, 10);
        }
        const double f0 = pitch(t) * (1 + 0.02 * jitter(r.noise()) * 8);
        const double src = glottis(f0) + breath * r.noise();
        s[i] = (1.0 * b1(src) + 0.6 * b2(src) + 0.25 * b3(src)) * env(t);
    }
    return s;
}

// "Ow!": a falling pitch, the vowel closing from "a" to "u".
Samples ouch(Rng& r) {
    return voice(
        r, 0.5, [](double t) { return 290 - 120 * t; }, {820, 1250, 2600}, {380, 800, 2300},
        [](double t) { return hitEnv(t, 0.02, 0.22) * (t < 0.42 ? 1 : std::max(0.0, 1 - (t - 0.42) / 0.08)); }, 0.08);
}

// A long scream: high, wavering, rising then sagging, with breath in it.
Samples scream(Rng& r) {
    const double len = 1.3;
    return voice(
        r, len,
        [](double t) { return (470 + 180 * std::sin(kPi * std::min(t / 1.1, 1.0))) * (1 + 0.025 * std::sin(kTwoPi * 6.5 * t)); },
        {950, 1550, 2900}, {850, 1350, 2700},
        [len](double t) {
            const double a = std::min(1.0, t / 0.06);
            const double tail = t > len - 0.35 ? std::max(0.0, (len - t) / 0.35) : 1;
            return a * tail;
        },
        0.25);
}

// Runs `fill` to make one period of a loop, then a filter chain over it twice, keeping
// the second pass: its start continues the first pass's end, so the loop has no seam.
Samples circularFilter(const Samples& dry, const std::function<double(double)>& chain) {
    Samples out(dry.size());
    for (double v : dry) chain(v);
    for (size_t i = 0; i < dry.size(); ++i) out[i] = chain(dry[i]);
    return out;
}

// An engine idling at 35 firings a second: exactly 35 in the one-second loop. The game
// raises its pitch with the revs (up to 5x), so it stays low and round at rest.
Samples engineLoop(Rng& r) {
    const size_t n = frames(1.0), period = kRate / 35;  // 630 samples
    Samples exc(n, 0.0);
    for (size_t c = 0; c * period < n; ++c) {
        const double amp = r.range(0.75, 1.0) * (c % 2 ? 0.8 : 1.0);  // alternate cylinders differ a little
        for (size_t k = 0; k < 90 && c * period + k < n; ++k)
            exc[c * period + k] += amp * (r.noise() * 0.4 + 1.0) * decay(timeOf(k), 0.0015);
    }
    Biquad body, mid;
    body.set(Biquad::LowPass, 260, 1.2);
    mid.set(Biquad::BandPass, 120, 3);
    OnePoleLP rumble;
    rumble.setCutoff(400);
    Samples noise(n);
    for (double& v : noise) v = r.noise();
    Samples dryNoise = noise;
    auto shaped = circularFilter(exc, [&](double x) { return 1.2 * body(x) + 1.5 * mid(x); });
    auto hiss = circularFilter(dryNoise, [&](double x) { return rumble(x); });
    Samples s(n);
    for (size_t i = 0; i < n; ++i) {
        // The hiss breathes with the firings.
        const double phase = static_cast<double>(i % period) / static_cast<double>(period);
        s[i] = std::tanh(1.5 * shaped[i]) + 0.15 * hiss[i] * (0.6 + 0.4 * std::cos(kTwoPi * phase));
    }
    return s;
}

// A spinning saw blade: a buzzing tooth rate with a metallic whine, looping in one second.
Samples sawLoop(Rng& r) {
    const size_t n = frames(1.0);
    Samples dry(n), noise(n);
    Saw buzz;
    Sine whine, whine2;
    for (size_t i = 0; i < n; ++i) {
        const double t = timeOf(i);
        const double teeth = 0.5 + 0.5 * std::sin(kTwoPi * 150 * t);  // 150 Hz: 147 samples, divides the loop
        dry[i] = 0.35 * buzz(150) + 0.22 * whine(2205) * (0.7 + 0.3 * teeth) + 0.12 * whine2(3150);
        noise[i] = r.noise() * teeth;
    }
    Biquad band;
    band.set(Biquad::BandPass, 3000, 2);
    auto grit = circularFilter(noise, [&](double x) { return band(x); });
    Samples s(n);
    for (size_t i = 0; i < n; ++i) s[i] = dry[i] + 0.5 * grit[i];
    return s;
}

// The saw biting into something: the blade bogs down, the grinding screams, then frees.
Samples sawHit(Rng& r) {
    Samples s(frames(0.6));
    Saw buzz;
    Sine whine;
    Biquad band, band2;
    band.set(Biquad::BandPass, 2600, 1.5);
    band2.set(Biquad::BandPass, 4800, 3);
    OnePoleLP am;
    am.setCutoff(60);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        const double bog = 1 - 0.25 * std::sin(kPi * std::min(t / 0.45, 1.0));
        const double grind = (0.6 + 0.8 * std::fabs(am(r.noise()) * 6)) * hitEnv(t, 0.005, 0.25);
        const double nz = r.noise();
        s[i] = 0.3 * buzz(150 * bog) + 0.2 * whine(2205 * bog) + grind * (1.6 * band(nz) + 0.8 * band2(nz));
        s[i] = std::tanh(1.3 * s[i]) * (t > 0.5 ? (0.6 - t) / 0.1 : 1);
    }
    return s;
}

// Something metal crashing: clanging inharmonic partials, a thump and falling debris.
Samples crash(Rng& r) {
    Samples s(frames(1.2));
    struct Partial {
        double hz, tau, amp;
        Sine osc;
    };
    std::vector<Partial> parts;
    for (int k = 0; k < 14; ++k) parts.push_back({r.range(320, 4800), r.range(0.12, 0.6), r.range(0.3, 1.0), {}});
    OnePoleHP hp;
    hp.setCutoff(1500);
    Sine thump;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        double v = 0;
        for (auto& p : parts) v += p.amp * p.osc(p.hz) * decay(t, p.tau);
        v *= 0.18;
        v += 0.9 * hp(r.noise()) * hitEnv(t, 0.001, 0.06);
        v += 0.8 * thump(75 - 30 * t) * hitEnv(t, 0.002, 0.08);
        s[i] = v;
    }
    // Debris: small clinks after the impact.
    for (int k = 0; k < 7; ++k) {
        const size_t at = frames(r.range(0.12, 0.8));
        Sine clink;
        const double hz = r.range(1800, 4200), g = r.range(0.15, 0.35);
        for (size_t i = at; i < s.size(); ++i) s[i] += g * clink(hz) * hitEnv(timeOf(i - at), 0.0005, 0.03);
    }
    for (double& v : s) v = std::tanh(1.4 * v);
    return s;
}

// A big boom: a crack, a rolling body of darkening noise, a sub thump and crackles.
Samples boom(Rng& r, double seconds, double darkenTau, double crackles) {
    Samples s(frames(seconds));
    Biquad lp1, lp2;
    Sine sub;
    OnePoleLP crackleLp;
    crackleLp.setCutoff(5000);
    double crackle = 0;
    const double crackleFade = std::exp(-1.0 / (0.002 * kRate));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        if (i % 16 == 0) {
            const double cutoff = 150 + 3500 * std::exp(-t / darkenTau);
            lp1.set(Biquad::LowPass, cutoff, 0.8);
            lp2.set(Biquad::LowPass, cutoff, 0.8);
        }
        double v = lp2(lp1(r.noise())) * hitEnv(t, 0.004, seconds * 0.3);
        v += 0.9 * sub(28 + 50 * std::exp(-t / 0.12)) * hitEnv(t, 0.003, 0.35);
        v += 0.6 * r.noise() * decay(t, 0.006);
        // Sparse crackles: tiny bursts of noise, thinning out as the blast dies.
        if (r.uniform() < crackles * decay(t, 0.5) * 80.0 / kRate) crackle = r.range(0.15, 0.4);
        v += crackle * crackleLp(r.noise());
        crackle *= crackleFade;
        s[i] = v;
    }
    for (double& v : s) v = std::tanh(2.0 * v);
    return s;
}

Samples explosion(Rng& r) { return boom(r, 2.0, 0.35, 1.0); }
Samples cannonShot(Rng& r) { return boom(r, 1.0, 0.15, 0.3); }

#include "hazard_sounds.inc"

// "Boing": a spring whose pitch jumps and wobbles as it settles.
Samples bounce(Rng& r) {
    Samples s(frames(0.5));
    Sine spring, thud;
    OnePoleLP lp;
    lp.setCutoff(600);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        const double f = 190 + 140 * (1 - std::exp(-t / 0.02)) + 60 * std::sin(kTwoPi * 11 * t) * decay(t, 0.18);
        const double v = spring(f);
        s[i] = 0.8 * (v + 0.25 * v * v * v) * hitEnv(t, 0.003, 0.16) + 0.5 * thud(90) * hitEnv(t, 0.001, 0.03) +
               0.2 * lp(r.noise()) * decay(t, 0.01);
    }
    return s;
}

// Karplus-Strong plucked string.
Samples pluck(Rng& r, double hz, double seconds, double damping) {
    Samples s(frames(seconds));
    const size_t len = std::max<size_t>(2, static_cast<size_t>(kRate / hz));
    std::vector<double> line(len);
    for (double& v : line) v = r.noise();
    size_t pos = 0;
    for (double& out : s) {
        const size_t nxt = (pos + 1) % len;
        const double v = line[pos];
        line[pos] = damping * 0.5 * (v + line[nxt]);
        pos = nxt;
        out = v;
    }
    return s;
}

// A bow shot: the string's twang and the arrow's whoosh leaving.
Samples arrowShoot(Rng& r) {
    Samples s = pluck(r, 140, 0.45, 0.992);
    Biquad band;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        if (i % 16 == 0) band.set(Biquad::BandPass, 700 + 2400 * std::min(t / 0.25, 1.0), 2.5);
        const double swell = t < 0.06 ? t / 0.06 : decay(t - 0.06, 0.08);
        s[i] = 0.6 * s[i] * hitEnv(t, 0.001, 0.12) + 1.6 * band(r.noise()) * swell;
    }
    return s;
}

// An arrow striking wood: a click, a hollow knock, the shaft quivering.
Samples arrowHit(Rng& r) {
    Samples s(frames(0.45));
    Biquad wood1, wood2;
    wood1.set(Biquad::BandPass, 420, 8);
    wood2.set(Biquad::BandPass, 950, 9);
    Sine shaft;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        const double exc = r.noise() * decay(t, 0.003);
        double v = 0.6 * exc + 4.0 * wood1(exc) + 2.5 * wood2(exc);
        v += 0.35 * shaft(190) * (0.5 + 0.5 * std::sin(kTwoPi * 28 * t)) * hitEnv(t, 0.01, 0.12);
        s[i] = v;
    }
    return s;
}

// A coin: two bright bell tones, the second ringing on.
Samples coin(Rng&) {
    Samples s(frames(0.5));
    Sine a, a3, b, b3, bell;
    const double split = 0.075;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        double v = 0;
        if (t < split + 0.01) {
            const double e = hitEnv(t, 0.002, 0.2) * (t > split ? (split + 0.01 - t) / 0.01 : 1);
            v += e * (a(987.77) + 0.3 * a3(987.77 * 3));
        }
        if (t >= split) {
            const double u = t - split;
            v += hitEnv(u, 0.002, 0.14) * (b(1318.51) + 0.3 * b3(1318.51 * 3) + 0.15 * bell(1318.51 * 2.76));
        }
        s[i] = 0.5 * v;
    }
    return s;
}

// A UI click: a tiny tick with a short tone.
Samples buttonClick(Rng& r) {
    Samples s(frames(0.07));
    Sine tone, body;
    OnePoleHP hp;
    hp.setCutoff(3000);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        s[i] = 0.6 * tone(1800) * hitEnv(t, 0.0005, 0.008) + 0.5 * hp(r.noise()) * decay(t, 0.0015) +
               0.35 * body(320) * hitEnv(t, 0.001, 0.012);
    }
    return s;
}

// ---- menu music: 8 bars at 120 bpm in C major (C G Am F twice), 16 seconds, looping ----

struct Note {
    double beat, length, midi;
};

// Adds `voice` rendered from `startSec` into the loop, wrapping what rings past the end.
void addWrapped(Samples& loop, double startSec, double seconds, const std::function<double(double)>& voiceAt) {
    const size_t start = frames(startSec), n = frames(seconds);
    for (size_t k = 0; k < n; ++k) loop[(start + k) % loop.size()] += voiceAt(timeOf(k));
}

Samples menuMusic(Rng& r) {
    const double beat = 0.5;  // seconds
    Samples s(frames(16.0), 0.0);

    // Melody: a soft marimba-like tone (sine with a quiet fourth partial, quick decay).
    const Note melody[] = {
        {0, 1, 76},    {1, 1, 79},    {2, 0.5, 81},  {2.5, 0.5, 79}, {3, 1, 76},                    // C
        {4, 1.5, 74},  {5.5, 0.5, 71}, {6, 1, 74},   {7, 1, 79},                                    // G
        {8, 1, 72},    {9, 1, 76},    {10, 1.5, 81}, {11.5, 0.5, 79},                               // Am
        {12, 1, 77},   {13, 0.5, 76}, {13.5, 0.5, 74}, {14, 2, 72},                                 // F
        {16, 0.5, 76}, {16.5, 0.5, 77}, {17, 1, 79}, {18, 1, 84},   {19, 1, 79},                    // C
        {20, 1, 71},   {21, 1, 74},   {22, 1, 79},   {23, 0.5, 77}, {23.5, 0.5, 76},                // G
        {24, 1, 76},   {25, 1, 81},   {26, 1, 84},   {27, 0.5, 83}, {27.5, 0.5, 81},                // Am
        {28, 1, 81},   {29, 1, 79},   {30, 0.5, 77}, {30.5, 0.5, 76}, {31, 1, 74},                  // F
    };
    for (const Note& n : melody) {
        const double hz = midiHz(n.midi), len = n.length * beat;
        addWrapped(s, n.beat * beat, len + 0.6, [hz, len](double t) {
            const double e = hitEnv(t, 0.004, 0.28) * (t > len ? decay(t - len, 0.12) : 1);
            return 0.30 * e * (std::sin(kTwoPi * hz * t) + 0.12 * std::sin(kTwoPi * hz * 4 * t) * decay(t, 0.05));
        });
    }

    // Chords: a warm pad, one chord a bar, slow attack and release.
    const double chords[8][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69},
                                 {60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}};
    for (int bar = 0; bar < 8; ++bar)
        for (double m : chords[bar]) {
            const double hz = midiHz(m), len = 4 * beat;
            const double detune = r.range(-0.6, 0.6);
            addWrapped(s, bar * 4 * beat, len + 0.8, [hz, len, detune](double t) {
                const double a = std::min(1.0, t / 0.25);
                const double e = a * (t > len ? decay(t - len, 0.25) : 1);
                const double x = kTwoPi * t;
                return 0.07 * e * (std::sin(x * hz) + 0.3 * std::sin(x * 2 * hz + 0.5) + 0.5 * std::sin(x * (hz + detune)));
            });
        }

    // Bass: the root on beats 1 and 3, an octave pickup on the last half beat.
    const double roots[8] = {48, 43, 45, 41, 48, 43, 45, 41};
    for (int bar = 0; bar < 8; ++bar) {
        const double base = bar * 4 * beat;
        const struct {
            double at, midi, len;
        } hits[] = {{0, roots[bar], 1.8}, {2, roots[bar], 1.3}, {3.5, roots[bar] + 12, 0.45}};
        for (auto h : hits) {
            const double hz = midiHz(h.midi), len = h.len * beat;
            addWrapped(s, base + h.at * beat, len + 0.2, [hz, len](double t) {
                const double e = hitEnv(t, 0.005, 0.45) * (t > len ? decay(t - len, 0.05) : 1);
                return 0.28 * e * (std::sin(kTwoPi * hz * t) + 0.2 * std::sin(kTwoPi * 2 * hz * t));
            });
        }
    }

    // Light drums: kick on 1 and 3, a soft snap on 2 and 4, closed hats on the off-beats.
    for (int b = 0; b < 32; ++b) {
        const double at = b * beat;
        if (b % 2 == 0)
            addWrapped(s, at, 0.3, [](double t) {
                return 0.35 * std::sin(kTwoPi * (50 * t + 60 * 0.03 * (1 - std::exp(-t / 0.03)))) * hitEnv(t, 0.002, 0.09);
            });
        else {
            Rng nr(static_cast<uint64_t>(b) * 7919 + 1);
            Biquad band;
            band.set(Biquad::BandPass, 1800, 1.2);
            std::vector<double> snap(frames(0.2));
            for (size_t i = 0; i < snap.size(); ++i) snap[i] = band(nr.noise()) * hitEnv(timeOf(i), 0.001, 0.05);
            addWrapped(s, at, 0.2, [&snap](double t) {
                const size_t i = std::min(snap.size() - 1, frames(t));
                return 0.22 * snap[i];
            });
        }
        Rng hr(static_cast<uint64_t>(b) * 104729 + 3);
        OnePoleHP hp;
        hp.setCutoff(6000);
        std::vector<double> hat(frames(0.06));
        for (size_t i = 0; i < hat.size(); ++i) hat[i] = hp(hr.noise()) * decay(timeOf(i), 0.012);
        addWrapped(s, at + beat / 2, 0.06, [&hat](double t) { return 0.09 * hat[std::min(hat.size() - 1, frames(t))]; });
    }
    for (double& v : s) v = std::tanh(1.1 * v);
    return s;
}

#include "vehicle_sounds.inc"

struct ClipDef {
    const char* name;
    Samples (*make)(Rng&);
    double peak;      // loudness balance between clips
    bool loop;        // no fades: the end runs into the start
};

#include "juice_sounds.inc"

const ClipDef kClips[] = {
    {"hit", hit, 0.85, false},
    {"bone_crack", boneCrack, 0.9, false},
    {"ouch", ouch, 0.8, false},
    {"scream", scream, 0.8, false},
    {"engine_loop", engineLoop, 0.7, true},
    {"crash", crash, 0.85, false},
    {"explosion", explosion, 0.95, false},
    {"cannon_shot", cannonShot, 0.9, false},
    {"saw", sawLoop, 0.6, true},
    {"SawActive", sawHit, 0.8, false},
    {"bounce", bounce, 0.8, false},
    {"arrow_shoot", arrowShoot, 0.75, false},
    {"arrow_hit", arrowHit, 0.8, false},
    {"punch", punch, 0.85, false},
    {"steam_hiss", steamHiss, 0.5, true},
    {"coin", coin, 0.7, false},
    {"button_click", buttonClick, 0.6, false},
    {"menu_music", menuMusic, 0.7, true},
    {"vehicle_hit", vehicleHit, 0.8, false},
    {"bike_chain", bikeChain, 0.6, true},
    {"missile", missileRoar, 0.7, true},
    {"ufo_hum", ufoHum, 0.6, true},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soundgen OUTPUT_DIR [clip ...]\nclips:");
        for (const ClipDef& c : kClips) std::fprintf(stderr, " %s", c.name);
        for (const ClipDef& c : kJuiceClips) std::fprintf(stderr, " %s", c.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<std::string> wanted(argv + 2, argv + argc);
    int failures = 0;
    std::vector<ClipDef> all(std::begin(kClips), std::end(kClips));
    all.insert(all.end(), std::begin(kJuiceClips), std::end(kJuiceClips));
    for (const ClipDef& c : all) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end()) continue;
        Rng rng(hashName(c.name));
        Samples s = c.make(rng);
        removeDc(s, c.loop);
        if (!c.loop) fadeEdges(s, 0.0005, 0.01);
        normalize(s, c.peak);
        const std::string path = dir + "/" + c.name + ".wav";
        if (!writeWav(path, s)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            ++failures;
            continue;
        }
        std::printf("%-14s %6.2f s  %s\n", c.name, static_cast<double>(s.size()) / kRate, path.c_str());
    }
    return failures ? 1 : 0;
}
