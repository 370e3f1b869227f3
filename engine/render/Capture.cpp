/*
 * Renders cameras or object trees into images and hands them on as PNG files or registered
 * sprites. The running renderer is used when there is one; otherwise the camera and object
 * captures make a headless one that lasts for the single call. captureFrame has no such fallback,
 * since without a renderer there is no frame to read.
 */
#include "engine/render/Capture.h"

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteLibrary.h"

namespace td {

Image captureCamera(Camera& cam, int w, int h) {
    if (Renderer* r = Renderer::current()) return r->renderCamera(cam, w, h);
    // A renderer needs at least one pixel each way, while the picture is still requested at the
    // caller's own w and h.
    std::unique_ptr<Renderer> temp = Renderer::createHeadless(std::max(1, w), std::max(1, h));
    if (!temp) return {};
    return temp->renderCamera(cam, w, h);
}

bool captureCameraToPNG(Camera& cam, int w, int h, const std::string& path) {
    Image img = captureCamera(cam, w, h);
    return !img.empty() && img.savePNG(path);
}

Image captureObject(const GameObject& root, int w, int h, Color background) {
    if (Renderer* r = Renderer::current()) return r->renderObject(root, w, h, background);
    std::unique_ptr<Renderer> temp = Renderer::createHeadless(std::max(1, w), std::max(1, h));
    if (!temp) return {};
    return temp->renderObject(root, w, h, background);
}

bool registerPictureOf(const std::string& name, const GameObject& root, int w, int h) {
    Image img = captureObject(root, w, h);
    if (img.empty()) return false;
    SpriteLibrary::get().registerImage(name, std::move(img));
    return true;
}

bool captureFrame(const std::string& path) {
    Renderer* r = Renderer::current();
    if (!r) {
        log::error("No frame to capture: nothing is being rendered");
        return false;
    }
    Image img = r->readFrame();
    return !img.empty() && img.savePNG(path);
}

}  // namespace td
