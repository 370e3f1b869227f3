#pragma once
// The map editor's pointer vocabulary, shared by the drag, handle and camera gestures:
// one pointer (the left mouse button or a single finger, as the gesture layer reports it)
// that is pressed, held or released in a frame, its point in the world, and what lies
// under it at the press: the widgets under the screen point, topmost first, then the scene
// objects a point query reports there. The gestures tell the map from the editor's controls
// by testing the names of those objects against word lists.
//
// Also the editor's "camera input allowed" flag: the camera's own `isZoom` when the camera
// component is in the scene, else a process-wide flag of the same meaning.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/World.h"

namespace td {

enum class EditorPhase { None, Pressed, Held, Released };

class EditorPointer {
public:
    // This frame's phase. A pointer the system took away (a second finger came) is released.
    static EditorPhase phase();
    // Where the pointer is now, screen pixels.
    static Vec2 screen();
    // The pointer's point on the map plane (z 0), through the main camera as it is now.
    static Vec3 worldPoint();
    static Vec3 worldPointAt(Vec2 screen);

    // What lies under the pointer now: widgets topmost first, then scene objects in the
    // physics point query's order (nearest the camera first, then creation order).
    static std::vector<GameObject*> objectsUnder();
    static std::vector<std::string> namesOf(const std::vector<GameObject*>& objects);

    // Whether some name contains one of the words (case-sensitive substring test).
    static bool anyContains(const std::vector<std::string>& names, std::span<const std::string_view> words);
    static bool contains(std::string_view name, std::span<const std::string_view> words);

    // A press on one of these belongs to the editor's panels, buttons, palette or handles.
    static std::span<const std::string_view> uiWords();
    // The same without "PanelBonusItem" (the doll's watcher).
    static std::span<const std::string_view> dollWords();
    // A press on these must not pan the camera (handles and panels stop the camera themselves).
    static std::span<const std::string_view> cameraWords();

    // Camera input allowed (pan and zoom); item and handle gestures clear it while they hold.
    static bool cameraInput();
    // Allowing it again has no effect while a palette list is being dragged (the list gives it
    // back when its last finger has gone).
    static void setCameraInput(bool allowed);
    static void holdCameraForList(bool hold);
};

}  // namespace td
