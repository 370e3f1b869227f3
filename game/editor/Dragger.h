#pragma once
// The editor's screen-space lists (the palette strips, the map gallery) scroll with the UI
// toolkit's own scroll views. Three small components sit on a list's content, which its
// scroll view tells of every drag:
//   - `Dragger` keeps the map camera still while the list is dragged;
//   - `DraggerScrollRect` brings a vertical list let go beyond its limits back within
//     about a tenth of a second;
//   - `ScrollRectDrag` measures the spacing of a vertical strip of buttons and can ease the
//     strip back to its start.
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/UiEvents.h"

namespace td {

class Dragger : public Component, public UiPointerHandler {
    TD_COMPONENT(Dragger, Component)
public:
    static void reflect(TypeBuilder<Dragger>&) {}
    void onBeginDrag(const PointerEvent&) override;
    void onDrag(const PointerEvent&) override;
    void onEndDrag(const PointerEvent&) override;
    void update() override;
    // A list hidden in the middle of a drag never reports its end: give the camera back.
    void onDisable() override;

private:
    void hold();
    void letGo();
    bool holding_ = false;
    bool pending_ = false;  // the drag ended but fingers are still down (a second one came)
};

class DraggerScrollRect : public Component, public UiPointerHandler {
    TD_COMPONENT(DraggerScrollRect, Component)
public:
    Ref<GameObject> rectList;
    float limitUp = 0;    // smallest allowed anchored y
    float limitDown = 0;  // largest allowed anchored y
    bool drag = false;
    Vec3 buttonVelocity{2, 2, 2};
    float smoothTime = 0.1f;

    static void reflect(TypeBuilder<DraggerScrollRect>& t);

    void onBeginDrag(const PointerEvent&) override { drag = true; }
    void onEndDrag(const PointerEvent&) override { drag = false; }
    void onDisable() override { drag = false; }
    void update() override;

    void SetLimitUp(float limit) { limitUp = limit; }
    void SetLimitDown(float limit) { limitDown = limit; }
    // Glides the list towards the nearer limit when `posY` lies outside them.
    void LerpLimitUp(float posY);
};

class ScrollRectDrag : public Component, public UiPointerHandler {
    TD_COMPONENT(ScrollRectDrag, Component)
public:
    Ref<GameObject> panel;
    std::vector<Ref<GameObject>> bttn;
    Ref<GameObject> center;
    int32_t bttnLength = 0;
    int32_t bttnDistance = 0;
    bool dragging = false;

    static void reflect(TypeBuilder<ScrollRectDrag>& t);

    void start() override { Init(); }
    void onBeginDrag(const PointerEvent&) override { StartDrag(); }
    void onEndDrag(const PointerEvent&) override { EndDrag(); }
    void StartDrag() { dragging = true; }
    void EndDrag() { dragging = false; }
    void Init();
    // The strip moves a step (15 x the frame's duration) of the way back to anchored y 0.
    void LerpToBttn(float position);
};

}  // namespace td
