/*
 * Turns score awards into short-lived pop-ups placed near the doll. The score's OnAward event
 * leads to award, which either grows a recent pop-up of the same kind or projects the doll onto
 * the canvas, picks a free slot and creates a new one; update then ages, moves, fades and removes
 * them. The popups_ list is kept in order of creation and owns the spawned objects, so whatever
 * drops an entry must destroy its object too. A return to either pregame state clears the list.
 */
#include "game/core/ScorePopups.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/base/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"
#include "game/core/GameController.h"
#include "game/progress/LangText.h"
#include "game/shared/Doll.h"

namespace td {

TD_REGISTER_COMPONENT(ScorePopups)

namespace {
// The HUD's edges, canvas units: the score and pause button along the top, the launch
// group, kit and reset buttons along the bottom, the power bar's column at the right and
// the selection buttons at the left.
constexpr float kTopReserve = 170, kBottomReserve = 300, kSideReserve = 200;
constexpr float kRowStep = 2 * ScorePopups::kHalfHeight + 8;  // rows settle unswollen

Color kindColor(SCORE_TYPE t) {
    switch (t) {
        case SCORE_TYPE::DAMAGE: return Color(1, 0.78f, 0.25f, 1);
        case SCORE_TYPE::AIR: return Color(0.45f, 0.85f, 1, 1);
        case SCORE_TYPE::FLIP: return Color(0.8f, 0.6f, 1, 1);
        case SCORE_TYPE::BONEBREAK: return Color(1, 1, 0.85f, 1);
        case SCORE_TYPE::VEHICLE: return Color(1, 0.6f, 0.3f, 1);
        case SCORE_TYPE::DISMEMBER: return Color(1, 0.4f, 0.35f, 1);
    }
    return Color::white();
}
}  // namespace

const char* ScorePopups::captionKey(SCORE_TYPE t) {
    switch (t) {
        case SCORE_TYPE::DAMAGE: return "damagescore";
        case SCORE_TYPE::AIR: return "airtimescore";
        case SCORE_TYPE::FLIP: return "flipscore";
        case SCORE_TYPE::BONEBREAK: return "bonebreakingscore";
        case SCORE_TYPE::VEHICLE: return "vehiclebreakingscore";
        case SCORE_TYPE::DISMEMBER: return "dismemberscore";
    }
    return "";
}

// The limits allow for the swollen size, and the top one also for the rise. On a 1920 by 1080
// canvas the half extents are 256.5 and 83.7, so centres may start at x from -503.5 to 503.5 and y
// from -156.3 to 176.3.
ScorePopups::Band ScorePopups::band(Vec2 size) {
    Band b;
    const float hw = kHalfWidth * kPopScale, hh = kHalfHeight * kPopScale;
    b.min = {-size.x / 2 + kSideReserve + hw, -size.y / 2 + kBottomReserve + hh};
    b.max = {size.x / 2 - kSideReserve - hw, size.y / 2 - kTopReserve - kRise - hh};
    // A screen too small for the band keeps its centre line.
    if (b.min.x > b.max.x) b.min.x = b.max.x = 0;
    // Crossed limits meet at their midpoint. This also keeps min no greater than max, which
    // std::clamp in place requires.
    if (b.min.y > b.max.y) b.min.y = b.max.y = (b.min.y + b.max.y) / 2;
    return b;
}

// With the doll at the centre of a 1920 by 1080 canvas, slot 4 is row 1, column 1: y is 200
// clamped to 176.3, less one row step of 132, giving 44.3, and x is 410.
Vec2 ScorePopups::place(Vec2 doll, Vec2 size, int slot) {
    const Band b = band(size);
    // A NaN would pass straight through the clamps below, so a bad position falls back to the
    // canvas centre.
    if (!std::isfinite(doll.x) || !std::isfinite(doll.y)) doll = {0, 0};
    // Above the doll's head where the band allows, so the doll stays in sight; pop-ups
    // alive together fill a row (the doll's column, then right and left), then a second.
    slot = std::max(slot, 0) % kMaxShown;
    const int row = slot / 3, col = slot % 3;  // columns 0, +1, -1
    const float dx = col == 0 ? 0.0f : (col == 1 ? 1.0f : -1.0f) * (2 * kHalfWidth + 30);
    const float y = std::clamp(doll.y + 200, b.min.y, b.max.y) - static_cast<float>(row) * kRowStep;
    return {std::clamp(doll.x + dx, b.min.x, b.max.x), std::clamp(y, b.min.y, b.max.y)};
}

void ScorePopups::start() {
    if (!gc) gc.reset(GameController::instance);
    template_ = Resources::load("UI/ScorePopup");
    if (GameController* c = gc.get()) {
        c->score.OnAward.subscribe(this, [this](int64_t amount, SCORE_TYPE type) { award(amount, type); });
        c->OnStateChange.subscribe(this, [this](GAMESTATE s) {
            if (s == GAMESTATE::PREGAME_READY || s == GAMESTATE::PREGAME_PROPS) clear();
        });
    }
}

// Gives the canvas centre when the canvas, camera, controller or doll is missing. The doll's
// follow transform is preferred, with its own transform as the fallback.
Vec2 ScorePopups::dollOnCanvas() const {
    Canvas* canvas = getComponent<Widget>() ? getComponent<Widget>()->canvas() : nullptr;
    Camera* cam = Camera::main();
    GameController* c = gc.get();
    if (!canvas || !cam || !c || !c->currentDoll) return {0, 0};
    Transform* follow = c->currentDoll->transformToFollow();
    const Vec3 world = follow ? follow->position() : c->currentDoll->transform()->position();
    const Vec3 screen = cam->worldToScreen(world);
    return canvas->screenToCanvas(Vec2(screen.x, screen.y));
}

void ScorePopups::award(int64_t amount, SCORE_TYPE type) {
    if (amount <= 0) return;
    for (Popup& p : popups_)
        if (p.type == type && p.lastAdded < kMergeWindow) {
            p.amount += amount;
            p.lastAdded = 0;
            // Caps the age at 0.39 s, leaving at least 0.91 s of life after each merge. Resetting
            // lastAdded above also replays the swell in update.
            p.age = std::min(p.age, kLife * 0.3f);  // it stays up while the points keep coming
            refresh(p);
            return;
        }
    // The front entry is the oldest created. Removing it leaves at most five, so the slot search
    // below always ends on a slot from 0 to 5.
    if (static_cast<int>(popups_.size()) >= kMaxShown) {
        if (popups_.front().object) destroy(popups_.front().object);
        popups_.erase(popups_.begin());
    }
    Popup p;
    p.type = type;
    p.amount = amount;
    Canvas* canvas = getComponent<Widget>() ? getComponent<Widget>()->canvas() : nullptr;
    const Vec2 size = canvas ? canvas->size() : Vec2(1920, 1080);
    // The first slot no live pop-up holds.
    int slot = 0;
    while (std::any_of(popups_.begin(), popups_.end(), [slot](const Popup& q) { return q.slot == slot; })) ++slot;
    p.slot = slot;
    // The start point is fixed here; the pop-up does not follow the doll afterwards.
    p.start = place(dollOnCanvas(), size, slot);
    // Without a template the entry is still tracked, merged and aged, just with nothing on screen.
    if (template_) {
        p.object = instantiate(template_, transform());
        p.object->name = "ScorePopup";
        if (GameObject* cap = p.object->find("Caption"))
            if (auto* lt = cap->getComponent<LangText>()) {
                lt->key = captionKey(type);
                lt->refresh();
            }
    }
    popups_.push_back(p);
    refresh(popups_.back());
}

void ScorePopups::refresh(Popup& p) {
    if (!p.object) return;
    if (GameObject* a = p.object->find("Amount"))
        if (auto* l = a->getComponent<Label>()) {
            l->text = "+" + std::to_string(p.amount);
            l->color = kindColor(p.type);
        }
}

void ScorePopups::update() {
    const float dt = Time::unscaledDeltaTime();
    for (size_t i = 0; i < popups_.size();) {
        Popup& p = popups_[i];
        p.age += dt;
        p.lastAdded += dt;
        if (p.age >= kLife) {
            if (p.object) destroy(p.object);
            popups_.erase(popups_.begin() + static_cast<std::ptrdiff_t>(i));
            // The erase moves the next entry into index i, so i must not advance.
            continue;
        }
        if (p.object) {
            const float u = p.age / kLife;
            // Halfway through its life a pop-up has already risen 82.5 of the 110 units.
            const float rise = kRise * (1 - (1 - u) * (1 - u));  // fast, then settling
            p.object->transform()->setLocalPosition({p.start.x, p.start.y + rise, 0});
            // A pop on arrival (and on every merge), then the fade over the last 40%.
            const float pop = 1 + (kPopScale - 1) * std::max(0.0f, 1 - p.lastAdded / 0.15f);
            p.object->transform()->setLocalScale({pop, pop, 1});
            if (auto* w = p.object->getComponent<Widget>()) w->alpha = u < 0.6f ? 1 : std::max(0.0f, (1 - u) / 0.4f);
        }
        ++i;
    }
}

void ScorePopups::clear() {
    for (Popup& p : popups_)
        if (p.object) destroy(p.object);
    popups_.clear();
}

}  // namespace td
