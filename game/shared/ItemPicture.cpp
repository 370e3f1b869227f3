#include "game/shared/ItemPicture.h"

#include "engine/base/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Capture.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "game/shared/Doll.h"

namespace td {

// Item pictures are drawn from the items' own templates the first time a list needs them.
constexpr int kPictureW = 150, kPictureH = 100;

void ensureItemPicture(const CatalogueItem& item) {
    const std::string name = itemPictureName(item.type, item.id);
    if (SpriteLibrary::get().has(name)) return;
    GameObject* templ = item.getTemplate();
    if (!templ) return;
    // A sleeping copy dressed as the item looks in play: a doll's parts get the colours its
    // start gives them, and its launch arrow is left out.
    GameObject* copy = instantiateAsleep(templ);
    if (!copy) return;
    if (auto* doll = copy->getComponent<Doll>()) {
        // Its parts are its bodies (they become DollParts when the doll wakes).
        for (Rigidbody* part : copy->getComponentsInChildren<Rigidbody>(true)) {
            const Color c = part->gameObject()->name.find("Left") != std::string::npos ? doll->alterColor : doll->mainColor;
            // The part's own skin, not its outline, its bone or the parts below it.
            for (Transform* child : part->transform()->children())
                if (child->gameObject()->name == "Skin")
                    if (auto* sr = child->gameObject()->getComponent<SpriteRenderer>()) sr->color = c;
        }
        if (GameObject* arrow = copy->find("PushStart/Arrow"))
            for (SpriteRenderer* sr : arrow->getComponentsInChildren<SpriteRenderer>(true)) sr->color.a = 0;
    }
    registerPictureOf(name, *copy, kPictureW, kPictureH);
    destroy(copy);
}

}  // namespace td
