#pragma once
// Points said where they are earned: awards of the running launch show as a "+400" with
// its kind's caption near the doll, popping in and fading. Each kind keeps one running
// pop-up while its awards keep coming, so a crash's dozens of small hits read as one
// growing "+585 Damage" and a flight's air time as one tally. Torn-off parts and flip
// combos pop bigger ("Flips x3"). A pop-up never overlaps another: each takes a place
// near the doll that no live pop-up's footprint touches, and all stay inside the
// screen's middle band, clear of the HUD's controls along the top and bottom edges and
// the power bar's column.
#include <cstdint>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/shared/GameTypes.h"

namespace td {

class GameController;
class Label;
class LangText;

// The parts of one pop-up (the root of UI/ScorePopup): the amount and the caption.
class ScorePopupView : public Component {
    TD_COMPONENT(ScorePopupView, Component)
public:
    Ref<Label> amount;
    Ref<LangText> caption;
    static void reflect(TypeBuilder<ScorePopupView>& t);
};

class ScorePopups : public Component {
    TD_COMPONENT(ScorePopups, Component)
public:
    // Real seconds (pop-ups stay readable in slow motion): a pop-up stays kHold after its
    // last award, then fades over kFade.
    static constexpr float kHold = 0.9f;
    static constexpr float kFade = 0.4f;
    static constexpr float kLife = kHold + kFade;
    static constexpr float kRise = 60;  // canvas units, over the first part of its life
    static constexpr int kMaxShown = 6;
    // The popup template's half extents (UI/ScorePopup), canvas units.
    static constexpr float kHalfWidth = 190, kHalfHeight = 62;
    // The size a pop-up swells to as it appears (and when an award gathers into it), and
    // the bigger one of torn parts and flip combos.
    static constexpr float kPopScale = 1.35f;
    static constexpr float kBigPopScale = 1.7f;

    Ref<GameController> gc;

    // The rectangle (canvas units, origin at the centre, y up) pop-up centres may use on a
    // canvas of this size, so that a whole pop-up, risen and swollen, never reaches the
    // HUD's edges.
    struct Band {
        Vec2 min, max;
    };
    static Band band(Vec2 canvasSize);
    // The `slot`-th place tried for a pop-up for a doll at canvas point `doll`: above the
    // doll first, then beside it and a row lower, clamped into the band.
    static Vec2 place(Vec2 doll, Vec2 canvasSize, int slot);
    // Every place in that order.
    static std::vector<Vec2> places(Vec2 doll, Vec2 canvasSize);
    // What a pop-up starting at `start` may cover over its life (risen, swollen to `scale`).
    struct Box {
        Vec2 min, max;
        bool overlaps(const Box& o) const {
            return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
        }
    };
    static Box footprint(Vec2 start, float scale);
    // The scale a pop-up of this kind may swell to (the one its footprint keeps room for).
    static float reserveScale(SCORE_TYPE type);

    void start() override;
    void update() override;

    // One award (the score's OnAward). Public for tests.
    void award(int64_t amount, SCORE_TYPE type);
    // Pop-ups alive now: their kind, amount and canvas position.
    struct Popup {
        GameObject* object = nullptr;
        SCORE_TYPE type = SCORE_TYPE::DAMAGE;
        int64_t amount = 0;
        int count = 0;        // awards gathered into it
        float age = 0;        // real seconds since it appeared
        float lastAdded = 0;  // real seconds since the last award gathered into it
        Vec2 start{0, 0};
        float popTo = kPopScale;  // the swell of its latest award
    };
    const std::vector<Popup>& popups() const { return popups_; }
    void clear();

    static void reflect(TypeBuilder<ScorePopups>& t) { t.field("gc", &ScorePopups::gc).required(); }

    // The caption key of a kind ("damagescore", ...).
    static const char* captionKey(SCORE_TYPE type);

private:
    Vec2 dollOnCanvas() const;
    Vec2 canvasSize() const;
    void refresh(Popup& p);
    bool placeFree(Vec2 start, SCORE_TYPE type, Vec2 doll) const;
    std::vector<Popup> popups_;
    GameObject* template_ = nullptr;
};

}  // namespace td
