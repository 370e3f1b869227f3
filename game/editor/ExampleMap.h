#pragma once
// The example map: written once per installation, on the first visit to the editor, into the
// player's saved maps as if the player had built and saved it, so the gallery is not empty.
// `LoadExampleMap` (in the editor scene) makes the template once; `ExampleMap` (on the
// template) writes its map record and objects as a new map; the template then goes again.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class ObjectChildren;

class LoadExampleMap : public Component {
    TD_COMPONENT(LoadExampleMap, Component)
public:
    Ref<GameObject> map1;

    static void reflect(TypeBuilder<LoadExampleMap>& t) { t.field("map1", &LoadExampleMap::map1); }
    // At once when the scene is made, so the gallery lists the example on the very first visit.
    void awake() override { LoadExample(); }
    void LoadExample();
};

class ExampleMap : public Component {
    TD_COMPONENT(ExampleMap, Component)
public:
    std::vector<Ref<ObjectChildren>> listObjectChildren;  // the doll first, then the objects
    std::string nameMap;
    int32_t idLevelCurrent = 0;

    static void reflect(TypeBuilder<ExampleMap>& t);
    // Writes the map when the template's copy wakes (inside the copy's creation).
    void awake() override;
    void SaveLevel();
    void SaveDataMap();
};

}  // namespace td
