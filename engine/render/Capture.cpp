#include "engine/render/Capture.h"

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace td {

Image captureCamera(Camera& cam, int w, int h) {
    if (Renderer* r = Renderer::current()) return r->renderCamera(cam, w, h);
    std::unique_ptr<Renderer> temp = Renderer::createHeadless(std::max(1, w), std::max(1, h));
    if (!temp) return {};
    return temp->renderCamera(cam, w, h);
}

bool captureCameraToPNG(Camera& cam, int w, int h, const std::string& path) {
    Image img = captureCamera(cam, w, h);
    return !img.empty() && img.savePNG(path);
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
