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
TD_REGISTER_COMPONENT(ScorePopupView)

void ScorePopupView::reflect(TypeBuilder<ScorePopupView>& t) {
    t.field("amount", &ScorePopupView::amount).field("caption", &ScorePopupView::caption);
}

namespace {
// The HUD's edges, canvas units: the score and pause button along the top, the launch
// group, kit and reset buttons along the bottom, the power bar's column at the right and
// the selection buttons at the left.
constexpr float kTopReserve = 170, kBottomReserve = 300, kSideReserve = 200;
constexpr float kGridStep = 60;  // spacing of the places a pop-up may take
constexpr float kDollClear = 140;  // half the square kept clear around the doll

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

ScorePopups::Band ScorePopups::band(Vec2 size) {
    Band b;
    const float hw = kHalfWidth * kBigPopScale, hh = kHalfHeight * kBigPopScale;
    b.min = {-size.x / 2 + kSideReserve + hw, -size.y / 2 + kBottomReserve + hh};
    b.max = {size.x / 2 - kSideReserve - hw, size.y / 2 - kTopReserve - kRise - hh};
    // A screen too small for the band keeps its centre line.
    if (b.min.x > b.max.x) b.min.x = b.max.x = 0;
    if (b.min.y > b.max.y) b.min.y = b.max.y = (b.min.y + b.max.y) / 2;
    return b;
}

float ScorePopups::reserveScale(SCORE_TYPE type) {
    return type == SCORE_TYPE::DISMEMBER || type == SCORE_TYPE::FLIP ? kBigPopScale : kPopScale;
}

ScorePopups::Box ScorePopups::footprint(Vec2 start, float scale) {
    const float hw = kHalfWidth * scale, hh = kHalfHeight * scale;
    return {{start.x - hw, start.y - hh}, {start.x + hw, start.y + kRise + hh}};
}

std::vector<Vec2> ScorePopups::places(Vec2 doll, Vec2 size) {
    const Band b = band(size);
    if (!std::isfinite(doll.x) || !std::isfinite(doll.y)) doll = {0, 0};
    // Above the doll's head where the band allows, so the doll stays in sight; then the
    // band's other places, nearest first (a grid, so the order is the same every time).
    const Vec2 want{std::clamp(doll.x, b.min.x, b.max.x), std::clamp(doll.y + 200, b.min.y, b.max.y)};
    struct Spot {
        Vec2 at;
        float d;
    };
    std::vector<Spot> spots;
    const int nx = std::max(1, static_cast<int>((b.max.x - b.min.x) / kGridStep) + 1);
    const int ny = std::max(1, static_cast<int>((b.max.y - b.min.y) / kGridStep) + 1);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const Vec2 at{nx == 1 ? want.x : b.min.x + (b.max.x - b.min.x) * static_cast<float>(i) / static_cast<float>(nx - 1),
                          ny == 1 ? want.y : b.max.y - (b.max.y - b.min.y) * static_cast<float>(j) / static_cast<float>(ny - 1)};
            // Rows count for more than columns: a pop-up beside the doll reads better than one under it.
            const float dx = at.x - want.x, dy = (at.y - want.y) * 1.5f;
            spots.push_back({at, dx * dx + dy * dy});
        }
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& c) { return a.d < c.d; });
    std::vector<Vec2> out{want};
    for (const Spot& sp : spots) out.push_back(sp.at);
    return out;
}

Vec2 ScorePopups::place(Vec2 doll, Vec2 size, int slot) {
    const std::vector<Vec2> all = places(doll, size);
    return all[std::min(static_cast<size_t>(std::max(slot, 0)), all.size() - 1)];
}

void ScorePopups::start() {
    template_ = Resources::load("UI/ScorePopup");
    if (GameController* c = gc.get()) {
        c->score.OnAward.subscribe(this, [this](int64_t amount, SCORE_TYPE type) { award(amount, type); });
        c->OnStateChange.subscribe(this, [this](GAMESTATE s) {
            if (s == GAMESTATE::PREGAME_READY || s == GAMESTATE::PREGAME_PROPS) clear();
        });
    }
}

Vec2 ScorePopups::canvasSize() const {
    Canvas* canvas = getComponent<Widget>() ? getComponent<Widget>()->canvas() : nullptr;
    return canvas ? canvas->size() : Vec2(1920, 1080);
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

bool ScorePopups::placeFree(Vec2 start, SCORE_TYPE type, Vec2 doll) const {
    const Box mine = footprint(start, reserveScale(type));
    // Never over the doll itself: the points are about what it just went through.
    const Box dollBox{{doll.x - kDollClear, doll.y - kDollClear}, {doll.x + kDollClear, doll.y + kDollClear}};
    if (mine.overlaps(dollBox)) return false;
    return std::none_of(popups_.begin(), popups_.end(),
                        [&](const Popup& q) { return mine.overlaps(footprint(q.start, reserveScale(q.type))); });
}

void ScorePopups::award(int64_t amount, SCORE_TYPE type) {
    if (amount <= 0) return;
    // A kind's live pop-up gathers its awards: it stays while they keep coming.
    for (Popup& p : popups_)
        if (p.type == type) {
            p.amount += amount;
            ++p.count;
            p.lastAdded = 0;
            p.popTo = (type == SCORE_TYPE::FLIP && p.count >= 2) || type == SCORE_TYPE::DISMEMBER ? kBigPopScale : kPopScale;
            refresh(p);
            return;
        }
    const Vec2 size = canvasSize();
    const Vec2 doll = dollOnCanvas();
    // The nearest free place clear of the doll, else the nearest free one; when the band is
    // full the oldest pop-up makes room.
    const std::vector<Vec2> spots = places(doll, size);
    Vec2 at = spots.front();
    for (;;) {
        bool found = false;
        for (bool clearOfDoll : {true, false})
            for (size_t k = 0; k < spots.size() && !found; ++k) {
                at = spots[k];
                found = placeFree(at, type, clearOfDoll ? doll : Vec2(1e9f, 1e9f));
            }
        if (found || popups_.empty()) break;
        if (popups_.front().object) destroy(popups_.front().object);
        popups_.erase(popups_.begin());
    }
    if (static_cast<int>(popups_.size()) >= kMaxShown) {
        if (popups_.front().object) destroy(popups_.front().object);
        popups_.erase(popups_.begin());
    }
    Popup p;
    p.type = type;
    p.amount = amount;
    p.count = 1;
    p.start = at;
    p.popTo = type == SCORE_TYPE::DISMEMBER ? kBigPopScale : kPopScale;
    if (template_) {
        p.object = instantiate(template_, transform());
        p.object->name = "ScorePopup";
    }
    popups_.push_back(p);
    refresh(popups_.back());
}

void ScorePopups::refresh(Popup& p) {
    if (!p.object) return;
    auto* view = p.object->getComponent<ScorePopupView>();
    if (!view) return;
    if (Label* l = view->amount.get()) {
        l->text = "+" + std::to_string(p.amount);
        l->color = kindColor(p.type);
    }
    if (LangText* lt = view->caption.get()) {
        lt->key = captionKey(p.type);
        // A combo says how many: "Flips x3", "Torn off x2".
        const bool counted = (p.type == SCORE_TYPE::FLIP || p.type == SCORE_TYPE::DISMEMBER) && p.count >= 2;
        lt->suffix = counted ? " x" + std::to_string(p.count) : std::string();
        lt->refresh();
    }
}

void ScorePopups::update() {
    const float dt = Time::unscaledDeltaTime();
    for (size_t i = 0; i < popups_.size();) {
        Popup& p = popups_[i];
        p.age += dt;
        p.lastAdded += dt;
        if (p.lastAdded >= kLife) {
            if (p.object) destroy(p.object);
            popups_.erase(popups_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (p.object) {
            const float u = std::min(p.age / kLife, 1.0f);
            const float rise = kRise * (1 - (1 - u) * (1 - u));  // fast, then settling
            p.object->transform()->setLocalPosition({p.start.x, p.start.y + rise, 0});
            // A pop on arrival and on every award gathered in, then the fade at the end.
            const float pop = 1 + (p.popTo - 1) * std::max(0.0f, 1 - p.lastAdded / 0.15f);
            p.object->transform()->setLocalScale({pop, pop, 1});
            if (auto* w = p.object->getComponent<Widget>())
                w->alpha = p.lastAdded < kHold ? 1 : std::max(0.0f, (kLife - p.lastAdded) / kFade);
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
