#pragma once
// The editor doll's look: its catalogue doll's picture (drawn from the doll's template the
// first time it is needed) on this object's sprite renderer.
#include <cstdint>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class EditorDollPicture : public Component {
    TD_COMPONENT(EditorDollPicture, Component)
public:
    int32_t dollId = 0;

    static void reflect(TypeBuilder<EditorDollPicture>& t) { t.field("dollId", &EditorDollPicture::dollId); }
    void awake() override;
};

}  // namespace td
