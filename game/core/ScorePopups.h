#pragma once
// Points said where they are earned: every award of the running launch shows as a
// "+400" with its kind's caption at the doll, rising and fading. Awards of one kind that
// come within kMergeWindow of each other add up in one pop-up (a crash's dozens of hits
// read as one growing "+585 Damage"). Pop-ups stay inside the screen's middle band, clear
// of the HUD's controls along the top and bottom edges and the power bar's column.
#include <cstdint>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/shared/GameTypes.h"

namespace td {

class GameController;

class ScorePopups : public Component {
    TD_COMPONENT(ScorePopups, Component)
public:
    // Real seconds (pop-ups stay readable in slow motion).
    static constexpr float kLife = 1.3f;
    static constexpr float kMergeWindow = 0.6f;
    static constexpr float kRise = 110;  // canvas units over a life
    static constexpr int kMaxShown = 6;
    // The popup template's half extents (UI/ScorePopup), canvas units.
    static constexpr float kHalfWidth = 190, kHalfHeight = 62;
    // The size a pop-up swells to as it appears (and when an award merges in).
    static constexpr float kPopScale = 1.35f;

    Ref<GameController> gc;

    // The rectangle (canvas units, origin at the centre, y up) pop-up centres may use on a
    // canvas of this size, so that a whole pop-up, risen, never reaches the HUD's edges.
    struct Band {
        Vec2 min, max;
    };
    static Band band(Vec2 canvasSize);
    // Where a pop-up for a doll at canvas point `doll` starts: clamped into the band and
    // lifted by `slot` rows so that pop-ups alive together do not sit on each other.
    static Vec2 place(Vec2 doll, Vec2 canvasSize, int slot);

    void start() override;
    void update() override;

    // One award (the score's OnAward). Public for tests.
    void award(int64_t amount, SCORE_TYPE type);
    // Pop-ups alive now: their kind, amount and canvas position.
    struct Popup {
        GameObject* object = nullptr;
        SCORE_TYPE type = SCORE_TYPE::DAMAGE;
        int64_t amount = 0;
        float age = 0;        // real seconds since it appeared
        float lastAdded = 0;  // real seconds since the last award merged in
        Vec2 start{0, 0};
        int slot = 0;
    };
    const std::vector<Popup>& popups() const { return popups_; }
    void clear();

    static void reflect(TypeBuilder<ScorePopups>& t) { t.field("gc", &ScorePopups::gc).required(); }

    // The caption key of a kind ("damagescore", ...).
    static const char* captionKey(SCORE_TYPE type);

private:
    Vec2 dollOnCanvas() const;
    void refresh(Popup& p);
    std::vector<Popup> popups_;
    GameObject* template_ = nullptr;
};

}  // namespace td
