#pragma once
// Hooks a Renderer into the frame: render() draws the cameras and overlays,
// afterGUI() (after the immediate-mode pass) presents.
#include "engine/base/World.h"

namespace td {

class Renderer;

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(Renderer& r) : renderer_(r) {}
    void render() override;
    void afterGUI() override;

private:
    Renderer& renderer_;
};

}  // namespace td
