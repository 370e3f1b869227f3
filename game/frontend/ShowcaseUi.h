#pragma once
// The UI half of the showcase scene (content/scenes/Showcase.json): every widget of the
// toolkit on one canvas, for looking at and for the end-to-end scenario
// tests/scenarios/showcase.txt. The controller answers the canvas's buttons and tells what
// was done last on the status line.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"

namespace td {

class Dialog;
class Label;
class Slider;
class TextField;

class ShowcaseUiController : public Component, public UiScreenController {
    TD_COMPONENT(ShowcaseUiController, Component)
public:
    static constexpr int kCells = 30;  // the grid's buttons answer "Cell1".."Cell30"
    Ref<Label> status, volumeLabel, message;
    Ref<Slider> volume;
    Ref<TextField> nameField;
    Ref<Dialog> dialog;

    static void reflect(TypeBuilder<ShowcaseUiController>& t);
    void start() override;
    void uiActions(UiActionTable& table) override;
};

}  // namespace td
