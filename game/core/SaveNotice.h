#pragma once
// The player's side of the preference store's faults: a small notice at the top of the
// screen, in the player's language, when progress cannot be saved for now or had to be
// restored from its backup (each told once per run). It also keeps retrying the values
// the store holds in memory, and copies the store to its last-good backup once a
// launch's results are written. One lives for the whole run, on its own canvas above
// every screen; the app makes it at start-up.
#include <string>
#include <string_view>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/platform/Prefs.h"
#include "game/core/GameController.h"

namespace td {

class Label;
class Widget;

class SaveNotice : public Component {
    TD_COMPONENT(SaveNotice, Component)
public:
    // Real seconds a notice stays, then it fades out over fadeSeconds.
    float showSeconds = 6;
    float fadeSeconds = 0.5f;

    static void reflect(TypeBuilder<SaveNotice>& t);
    static SaveNotice* instance() { return instance_; }
    // The live one, made (with its canvas, kept across scene loads) when there is none.
    static SaveNotice* ensure();

    // The language key of each notice.
    static std::string_view keyFor(Prefs::Notice n);
    // The text on screen ("" when nothing shows).
    std::string shownText() const;
    // Backups made after launches this run.
    int backupsAfterLaunch() const { return backups_; }

    void awake() override;
    void onDestroy() override;
    void update() override;

private:
    void show(Prefs::Notice n);
    void showText(const std::string& text);

    Ref<Widget> panel_;
    Ref<Label> label_;
    float left_ = 0;
    bool toldCannotSave_ = false, toldDamaged_ = false, toldMapSetAside_ = false;
    GAMESTATE lastState_ = GAMESTATE::JUST_LOADED;
    int backups_ = 0;
    static inline SaveNotice* instance_ = nullptr;
};

}  // namespace td
