/*
 * Simulates and draws short-lived textured quads. play() starts a cycle, and update() passes the
 * frame time to simulate(), which fires bursts and steady emission through emit() and then ages,
 * moves and removes particles; draw() makes a quad of each visible survivor. Positions are kept in
 * world space or relative to the object, depending on simulationSpace, and code that reads them
 * must apply the matching transform. Ending a cycle stops emission only, so live particles play
 * out unless they are cleared.
 */
#include "engine/render/ParticleSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Time.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"

namespace td {

TD_REGISTER_COMPONENT(ParticleSystem)

// The physics default (engine/physics: Physics::gravity); the game may set it to match its own.
Vec2 ParticleSystem::particleGravity{0, -20};

namespace {
// Shared by all systems and advanced whenever one draws its first number, so each starts from a
// different seed.
uint64_t nextSeed = 0x9E3779B97F4A7C15ull;

// Keys are spread evenly over the life. With 3 keys and t = 0.75, x is 1.5, so the result lies
// halfway between keys 1 and 2. At t = 1 the index stays at size - 2 and f becomes 1, which gives
// the last key without reading past it.
template <class T>
T overLife(const std::vector<T>& keys, float t, T fallback) {
    if (keys.empty()) return fallback;
    if (keys.size() == 1) return keys[0];
    const float x = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
    const size_t i = std::min(static_cast<size_t>(x), keys.size() - 2);
    const float f = x - static_cast<float>(i);
    if constexpr (std::is_same_v<T, Color>)
        return lerp(keys[i], keys[i + 1], f);
    else
        return keys[i] + (keys[i + 1] - keys[i]) * f;
}

Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

// Particles draw from their own generator: how many an effect spends must not move the
// game's random source.
float ParticleSystem::rnd() {
    if (!rng_) {
        nextSeed = nextSeed * 6364136223846793005ull + 1442695040888963407ull;
        // Zero marks an unseeded generator and is also a state xorshift can never leave, so the
        // lowest bit is forced on.
        rng_ = nextSeed | 1;
    }
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // The top 24 bits over 2^24 fit a float exactly, so the result lies in 0..1 and never reaches
    // 1.
    return static_cast<float>((rng_ * 2685821657736338717ull) >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::onEnable() {
    Drawable::onEnable();
    // Runs at every enabling, not only the first, and onDisable has dropped the old particles by
    // then.
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
    Drawable::onDisable();
    playing_ = false;
    particles_.clear();
}

// Restarts the cycle from time 0 with all bursts unfired. Particles still alive are kept.
void ParticleSystem::play() {
    playing_ = true;
    time_ = 0;
    emitCarry_ = 0;
    burstFired_.assign(bursts.size(), false);
    // Room for as many particles as this cycle can hold alive at once, made here (and kept
    // when the system plays again) so emitting allocates nothing.
    double peak = 2;
    for (const Vec2& b : bursts) peak += std::clamp(finiteOr(b.y, 0), 0.0f, 100000.0f);
    const float longest = std::max(finiteOr(lifetime.x, 1), finiteOr(lifetime.y, 1));
    // A one-shot system emits for no longer than its duration, so that also limits the overlap.
    // With rate 10, lifetimes 1..3, duration 2 and a burst of 20, the peak is 2 + 20 + 10 * 2 =
    // 42; looping, it is 2 + 20 + 10 * 3 = 52.
    const float span = looping ? longest : std::min(longest, std::max(1e-3f, finiteOr(duration, 1)));
    peak += std::max(0.0f, finiteOr(rateOverTime, 0)) * std::clamp(span, 0.0f, 1000.0f);
    const size_t want = static_cast<size_t>(std::min<double>(peak, std::clamp(maxParticles, 0, 100000)));
    if (particles_.capacity() < want) particles_.reserve(want);
}

void ParticleSystem::stop(bool clearParticles) {
    playing_ = false;
    if (clearParticles) particles_.clear();
}

void ParticleSystem::clear() { particles_.clear(); }

// Only z turns the flat picture: it becomes both ends of the rotation range, so new particles all
// start at that angle.
void ParticleSystem::setStartRotation(const Vec3& eulerDegrees) {
    startRotation3D_ = eulerDegrees;
    const float z = finiteOr(eulerDegrees.z, 0);
    rotation = {z, z};
}

// Once the cap is reached the rest of `count` is dropped, not saved for later.
void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    const int cap = std::clamp(maxParticles, 0, 100000);
    const bool world = simulationSpace == World;
    const Transform* t = transform();
    // A zero or non-finite direction cannot be normalized, so it falls back to straight up.
    Vec2 dir = isFinite(direction) && glm::length(direction) > 1e-6f ? glm::normalize(direction) : Vec2(0, 1);
    const float spreadRad = std::clamp(finiteOr(spread, 0), 0.0f, 360.0f) * kDeg2Rad;
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < cap; ++i) {
        Particle p;
        // Uniform over the disc.
        const float r = std::max(0.0f, finiteOr(radius, 0)) * std::sqrt(rnd());
        // The square root offsets the way area grows with radius: a draw of 0.25 gives half the
        // radius, which encloses a quarter of the disc.
        const float a = rnd() * 2.0f * static_cast<float>(M_PI);
        p.pos = Vec2(std::cos(a), std::sin(a)) * r;
        // `spread` is the full angle of the fan: 60 turns the direction by up to 30 degrees either
        // way.
        const float turn = (rnd() - 0.5f) * spreadRad;
        const float c = std::cos(turn), s = std::sin(turn);
        p.vel = Vec2(c * dir.x - s * dir.y, s * dir.x + c * dir.y) * finiteOr(between(speed), 0);
        // World particles are converted once, at birth, so moving the object later does not drag
        // them along.
        if (world) {
            p.pos = Vec2(t->transformPoint(Vec3(p.pos, 0)));
            p.vel = Vec2(t->transformDirection(Vec3(p.vel, 0)));
        }
        p.age = 0;
        // Never zero, because draw() divides age by life.
        p.life = std::max(1e-3f, finiteOr(between(lifetime), 1));
        p.size = std::max(0.0f, finiteOr(between(size), 0));
        p.rot = finiteOr(between(rotation), 0);
        p.spin = finiteOr(between(angularVelocity), 0);
        p.color = startColors.empty() ? Color::white()
                                      : startColors[std::min(startColors.size() - 1,
                                                             static_cast<size_t>(rnd() * static_cast<float>(startColors.size())))];
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    // A paused frame (dt of 0) changes nothing, and a NaN step is refused too.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    if (playing_) {
        const float cycle = std::max(1e-3f, finiteOr(duration, 1));
        time_ += dt;
        // Happens when bursts are added or removed during play. All flags are reset, so bursts
        // whose time has already passed fire again.
        if (burstFired_.size() != bursts.size()) burstFired_.assign(bursts.size(), false);
        for (size_t i = 0; i < bursts.size(); ++i)
            if (!burstFired_[i] && time_ >= bursts[i].x) {
                burstFired_[i] = true;
                emit(static_cast<int>(std::lround(std::clamp(finiteOr(bursts[i].y, 0), 0.0f, 100000.0f))));
            }
        // The fraction carries over between frames. At rate 50 and dt 0.016 each frame adds 0.8:
        // the first emits none, the second reaches 1.6, emits one and keeps 0.6.
        emitCarry_ += std::max(0.0f, finiteOr(rateOverTime, 0)) * dt;
        if (emitCarry_ >= 1) {
            const int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            emit(n);
        }
        if (time_ >= cycle) {
            if (looping) {
                // The overshoot counts towards the next cycle: with a duration of 2, time 2.03
                // becomes 0.03. A step longer than several cycles still counts as one restart.
                time_ = std::fmod(time_, cycle);
                burstFired_.assign(bursts.size(), false);
            } else {
                playing_ = false;
            }
        }
    }
    Vec2 g = particleGravity * finiteOr(gravity, 0);
    if (simulationSpace == Local) {
        // Gravity pulls down in the world whichever way the object faces.
        g = Vec2(transform()->inverseTransformDirection(Vec3(g, 0)));
        if (!isFinite(g)) g = Vec2(0);
    }
    // The share of velocity kept this step: drag 2 at dt 0.1 keeps 0.8. Held at 0 or above, so
    // strong drag on a long frame stops a particle instead of reversing it.
    const float keep = std::max(0.0f, 1.0f - std::max(0.0f, finiteOr(drag, 0)) * dt);
    // The floor line is in world coordinates, so it applies only to particles stored that way.
    const bool grounded = simulationSpace == World && !floor.empty();
    // Straight down (or none), gravity keeps a landed particle where it lies: it is left
    // there rather than pushed into the floor and put back every frame.
    const bool settles = grounded && g.x == 0 && g.y <= 0;
    for (Particle& p : particles_) {
        p.age += dt;
        // Age is advanced before this, so particles lying on the floor still expire.
        if (p.resting) continue;
        // Velocity is updated before position, so new particles already move by the whole step in
        // the call that emits them.
        p.vel = (p.vel + g * dt) * keep;
        p.pos += p.vel * dt;
        p.rot += p.spin * dt;
        if (grounded) {
            const float y = floorAt(p.pos.x);
            if (p.pos.y < y) {
                p.pos.y = y;
                p.vel = Vec2(0);
                p.spin = 0;
                // Without `settles` the particle only loses its speed and spin here, and sideways
                // or upward gravity can move it again next step.
                p.resting = settles;
            }
        }
    }
    // Removing after ageing keeps age below life for the survivors, so draw() sees a life fraction
    // under 1. The order of the rest is kept.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

// Needs at least one floor point, which simulate() checks first, and points in order of rising x.
// Between (0, 0) and (4, 2), x = 1 gives 0.5. A vertical step takes the later point's height
// instead of dividing by zero.
float ParticleSystem::floorAt(float x) const {
    // Beyond the ends the line runs on level.
    if (x <= floor.front().x) return floor.front().y;
    for (size_t i = 1; i < floor.size(); ++i) {
        const Vec2 a = floor[i - 1], b = floor[i];
        if (x <= b.x) return b.x - a.x > 1e-6f ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
    }
    return floor.back().y;
}

void ParticleSystem::update() { simulate(Time::deltaTime()); }

// In world units whichever space the particles are kept in; an index out of range gives (0, 0).
Vec2 ParticleSystem::particlePosition(int i) const {
    if (i < 0 || i >= particleCount()) return {0, 0};
    const Vec2 p = particles_[static_cast<size_t>(i)].pos;
    return simulationSpace == World ? p : Vec2(transform()->transformPoint(Vec3(p, 0)));
}

bool ParticleSystem::worldBounds(Vec2& lo, Vec2& hi) const {
    if (particles_.empty()) {
        lo = Vec2(1e30f);  // nothing to draw: an empty box, outside every view
        hi = Vec2(-1e30f);
        return true;
    }
    const Affine2 toWorld = simulationSpace == World ? Affine2{} : worldAffine(*transform());
    float biggest = 0;
    lo = Vec2(1e30f);
    hi = Vec2(-1e30f);
    for (const Particle& p : particles_) {
        const Vec2 w = toWorld.apply(p.pos);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
        biggest = std::max(biggest, p.size);
    }
    // The box so far holds only centres, so it is widened by the largest size. Stretch and object
    // scale can enlarge this margin but never shrink it.
    const float pad = biggest * std::max(1.0f, std::abs(finiteOr(stretch, 1))) * std::max(1.0f, toWorld.scaleX());
    lo -= Vec2(pad);
    hi += Vec2(pad);
    return true;
}

void ParticleSystem::draw(RenderContext& ctx) {
    if (particles_.empty()) return;
    const SpriteDef* def = SpriteLibrary::get().find(sprite);
    if (!def) return;
    const bool local = simulationSpace == Local;
    const Affine2 toWorld = local ? worldAffine(*transform()) : Affine2{};
    const Affine2 xf = ctx.worldToScreen * toWorld;
    const float len = std::max(0.0f, finiteOr(stretch, 1));

    // One picture resolution for the system: the largest particle on screen.
    float biggest = 0;
    for (const Particle& p : particles_) biggest = std::max(biggest, p.size * overLife(sizeOverLife, p.age / p.life, 1.0f));
    const float screenPx = biggest * ctx.pixelsPerUnit * std::max(toWorld.scaleX(), 1e-6f) * (alignToVelocity ? std::max(1.0f, len) : 1.0f);
    // The frame is requested in pixels per unit of sprite size, along the longer side: 80 px for a
    // 2 x 1 sprite gives 40.
    const SpriteFrame f = ctx.renderer.spriteFrame(*def, screenPx / std::max(def->size.x, def->size.y));
    if (!f) return;

    const float aspect = def->size.y > 0 ? def->size.x / def->size.y : 1;
    for (const Particle& p : particles_) {
        const float t = p.age / p.life;
        const Color c = mul(p.color, overLife(colorOverLife, t, Color::white()));
        if (!(c.a > 0)) continue;
        const float s = p.size * overLife(sizeOverLife, t, 1.0f);
        if (!(s > 0)) continue;
        float rotDeg = p.rot;
        // Particle size is the height of the quad; the width follows the picture's proportions.
        Vec2 half(s * 0.5f * aspect, s * 0.5f);
        // An almost motionless particle has no usable heading, so it keeps its own rotation and is
        // not stretched.
        if (alignToVelocity && glm::length(p.vel) > 1e-5f) {
            rotDeg = std::atan2(p.vel.y, p.vel.x) * kRad2Deg;
            half.x *= len;
        }
        const float r = rotDeg * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
        // The quad's half width and half height as rotated vectors. Adding and subtracting them
        // gives the corners clockwise from the top-left, the same order as the texture
        // coordinates.
        const Vec2 ax(cs * half.x, sn * half.x), ay(-sn * half.y, cs * half.y);
        const Vec2 corners[4] = {p.pos - ax + ay, p.pos + ax + ay, p.pos + ax - ay, p.pos - ax - ay};
        const Vec2 uvs[4] = {f.uv0, {f.uv1.x, f.uv0.y}, f.uv1, {f.uv0.x, f.uv1.y}};
        const SDL_Color col{static_cast<Uint8>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255)),
                            static_cast<Uint8>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255)),
                            static_cast<Uint8>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255)),
                            static_cast<Uint8>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255))};
        SDL_Vertex q[4];
        for (int k = 0; k < 4; ++k) {
            const Vec2 sp = xf.apply(corners[k]);
            q[k] = {{sp.x, sp.y}, col, {uvs[k].x, uvs[k].y}};
        }
        // Submitted in list order, oldest first, since emit() appends.
        ctx.renderer.submitQuad(f.texture, q, additive ? BlendMode::Additive : BlendMode::Alpha);
    }
}

}  // namespace td
