#pragma once
// Pictures of the game: a camera rendered off-screen into W x H pixels, or the
// frame on screen, written as PNG. Works in a window and headless alike.
#include <string>

#include "engine/base/Math.h"
#include "engine/render/Image.h"

namespace td {

class Camera;
class GameObject;

// The camera rendered into w x h RGBA pixels (its aspect follows the picture). With no
// renderer running, a headless one is made for the capture.
Image captureCamera(Camera& cam, int w, int h);
bool captureCameraToPNG(Camera& cam, int w, int h, const std::string& path);
// A picture of an object tree's own renderers (see Renderer::renderObject), with a headless
// renderer made for it when none runs.
Image captureObject(const GameObject& root, int w, int h, Color background = Color::clear());
// The same picture registered as the sprite `name` (item pictures drawn from their prefabs).
bool registerPictureOf(const std::string& name, const GameObject& root, int w, int h);
// The running game's current frame (the last finished one between frames) as PNG.
bool captureFrame(const std::string& path);

}  // namespace td
