#pragma once
// The editor's button-click sound hook: every button of the editor scene calls it. It plays
// nothing (the buttons click by themselves through the UI sounds); it stays so the editor's
// screens have the one hook to call.
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class AudioSource;

class SoundManager : public Component {
    TD_COMPONENT(SoundManager, Component)
public:
    static inline SoundManager* instance = nullptr;
    Ref<AudioSource> source;
    std::string button;
    static void reflect(TypeBuilder<SoundManager>& t);
    void start() override { instance = this; }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void OnClickButton() {}
};

}  // namespace td
