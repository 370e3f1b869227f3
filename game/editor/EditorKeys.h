#pragma once
// The desktop's stand-ins in the map editor: Delete deletes the selected item, Ctrl+D
// duplicates it, R flips a selected saw or fan, Ctrl+Z undoes, Ctrl+Y (or Ctrl+Shift+Z)
// redoes, Escape closes the topmost dialog or panel. The editing keys do nothing while a text
// field has the focus (the name dialog takes them); Escape still closes the dialog.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class EditorKeys : public Component {
    TD_COMPONENT(EditorKeys, Component)
public:
    static void reflect(TypeBuilder<EditorKeys>&) {}
    void update() override;
};

}  // namespace td
