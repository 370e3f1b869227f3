#pragma once
// Sprite particles: burst and rate emission from a point or disc into a cone, with
// lifetime, speed, gravity, drag, spin, and colour and size over life. Particles live
// in the object's space (they move with it) or in the world (left behind). Simulated in
// game time, so slow motion slows them too.
#include <string>
#include <vector>

#include "engine/render/Drawable.h"

namespace td {

class ParticleSystem : public Drawable {
    TD_COMPONENT(ParticleSystem, Drawable)
public:
    enum SimulationSpace { Local = 0, World = 1 };

    float duration = 1;            // seconds of one emission cycle
    bool looping = false;
    bool playOnAwake = true;
    Vec2 lifetime{1, 1};           // seconds, random between the two
    Vec2 speed{2, 4};              // units per second
    Vec2 size{0.2f, 0.3f};         // world units
    Vec2 rotation{0, 0};           // start rotation, degrees
    Vec2 angularVelocity{0, 0};    // degrees per second
    Vec2 direction{0, 1};          // emission direction in object space
    float spread = 30;             // full cone angle, degrees (360: every way)
    float radius = 0;              // particles start within this disc
    float gravity = 0;             // times the particle gravity
    float drag = 0;                // fraction of speed lost per second
    float rateOverTime = 0;        // particles per second while a cycle runs
    std::vector<Vec2> bursts;      // [time in the cycle, count]
    std::vector<Color> startColors;    // one picked per particle (white when empty)
    std::vector<Color> colorOverLife;  // keys spread evenly over the life, multiplied in
    std::vector<float> sizeOverLife;   // keys spread evenly over the life, multiplied in
    SimulationSpace simulationSpace = Local;
    int maxParticles = 500;
    std::string sprite = "circle";
    bool alignToVelocity = false;  // the sprite's x axis follows the motion
    float stretch = 1;             // length along the motion when aligned
    bool additive = false;
    // The ground under a world-space effect: points (x, y) in world units, sorted by x,
    // joined by straight lines. A particle that reaches it lands there and stays (blood
    // lies on the ground instead of falling through it). Empty: no ground.
    std::vector<Vec2> floor;

    static void reflect(TypeBuilder<ParticleSystem>& t) {
        t.field("duration", &ParticleSystem::duration)
            .field("looping", &ParticleSystem::looping)
            .field("playOnAwake", &ParticleSystem::playOnAwake)
            .field("lifetime", &ParticleSystem::lifetime)
            .field("speed", &ParticleSystem::speed)
            .field("size", &ParticleSystem::size)
            .field("rotation", &ParticleSystem::rotation)
            .field("angularVelocity", &ParticleSystem::angularVelocity)
            .field("direction", &ParticleSystem::direction)
            .field("spread", &ParticleSystem::spread)
            .field("radius", &ParticleSystem::radius)
            .field("gravity", &ParticleSystem::gravity)
            .field("drag", &ParticleSystem::drag)
            .field("rateOverTime", &ParticleSystem::rateOverTime)
            .field("bursts", &ParticleSystem::bursts)
            .field("startColors", &ParticleSystem::startColors)
            .field("colorOverLife", &ParticleSystem::colorOverLife)
            .field("sizeOverLife", &ParticleSystem::sizeOverLife)
            .field("simulationSpace", &ParticleSystem::simulationSpace)
            .field("maxParticles", &ParticleSystem::maxParticles)
            .field("sprite", &ParticleSystem::sprite)
            .field("alignToVelocity", &ParticleSystem::alignToVelocity)
            .field("stretch", &ParticleSystem::stretch)
            .field("additive", &ParticleSystem::additive);
    }

    // The acceleration `gravity` multiplies (set it to the physics gravity).
    static Vec2 particleGravity;

    // Starts a cycle from the beginning (particles already out stay).
    void play();
    // Ends emission; with clearParticles the live particles go too.
    void stop(bool clearParticles = false);
    void clear();
    void emit(int count);
    bool isPlaying() const { return playing_; }
    // Emitting, or particles still alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Every new particle starts at this rotation (degrees; only z turns a sprite in the plane).
    void setStartRotation(const Vec3& eulerDegrees);
    Vec3 startRotation() const { return startRotation3D_; }
    // Advances by dt seconds (update() does this with the frame's game time).
    void simulate(float dt);
    // World position of particle i.
    Vec2 particlePosition(int i) const;

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void draw(RenderContext& ctx) override;
    bool worldBounds(Vec2& lo, Vec2& hi) const override;

private:
    struct Particle {
        Vec2 pos, vel;  // in the simulation space
        float age, life, size, rot, spin;
        Color color;
        bool resting = false;  // landed on the floor under a gravity that only holds it there
    };
    float rnd();
    float floorAt(float x) const;
    float between(Vec2 range) { return range.x + (range.y - range.x) * rnd(); }

    std::vector<Particle> particles_;
    std::vector<bool> burstFired_;
    bool playing_ = false;
    float time_ = 0;
    float emitCarry_ = 0;
    uint64_t rng_ = 0;
    Vec3 startRotation3D_{0, 0, 0};
};

}  // namespace td
