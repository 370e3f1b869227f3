// The hazard content: every catalogue prop has a template whose root is its Prop with the
// catalogue's id, price and name; every template runs a while beside a doll without a
// single error line; each draws as a shop picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "HazardKit.h"
#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/render/Capture.h"
#include "engine/render/SpriteLibrary.h"
#include "game/objects/Prop.h"

namespace td {
namespace {

using namespace hazardtest;

// The catalogue file drives the loop: each row's prefab path is loaded and the Prop on the
// template's root is compared with that row. A missing template or Prop ends the test at once,
// while a wrong id, price or name is reported and the loop goes on.
TEST(PropContentTest, EveryCataloguePropHasATemplateMatchingItsCatalogueRow) {
    std::ifstream in(std::string(TD_CONTENT_DIR) + "/catalogue/items.json");
    const nlohmann::json items = nlohmann::json::parse(in);
    // A fixed count, so an empty or shortened list cannot pass by looping over nothing. A ninth
    // prop means changing this number and the hand-written ranges in the two tests below.
    ASSERT_EQ(items["props"].size(), 8u);
    LogCapture logs;
    for (const auto& row : items["props"]) {
        const std::string path = row["prefab"];
        GameObject* t = Resources::load(path);
        ASSERT_NE(t, nullptr) << path;
        Prop* p = t->getComponent<Prop>();
        ASSERT_NE(p, nullptr) << path;
        EXPECT_EQ(p->id, row["id"].get<int>()) << path;
        EXPECT_EQ(p->price, row["price"].get<int>()) << path;
        EXPECT_EQ(p->itemName, row["itemName"].get<std::string>()) << path;
    }
    EXPECT_EQ(logs.errorCount(), 0);
}

TEST(PropContentTest, EveryHazardTemplateRunsBesideADollWithoutAnError) {
    const char* paths[] = {"Props/Prop0", "Props/Prop1", "Props/Prop2", "Props/Prop3", "Props/Prop4",
                           "Props/Prop5", "Props/Prop6", "Props/Prop7", "Hazards/MeteorShower", "Hazards/Piston",
                           "Hazards/ExplosiveBarrel", "Hazards/TNT", "Hazards/Saw", "Hazards/Bumper",
                           "Hazards/Arrow", "Hazards/Blade", "Hazards/Meteor", "Hazards/TurretStand"};
    for (const char* path : paths) {
        // Each path starts from an emptied world, so what one hazard leaves behind cannot touch
        // the next.
        World::get().reset();
        HazardScene s({{"Hip", -2, 0.5f}, {"Head", -1.2f, 1}});
        Physics::gravity = {0, -20, 0};
        // Capturing starts before the load, so errors from loading, instantiating and the three
        // seconds of running all count against this path.
        LogCapture logs;
        box("Floor", {0, -2, 0}, {40, 1}, 0);
        GameObject* t = Resources::load(path);
        ASSERT_NE(t, nullptr) << path;
        instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
        // The hip starts at x -2 and is sent right at 6, towards the template at the origin.
        s.part("Hip")->rigidbody->setVelocity({6, 0, 0});
        run(3);
        EXPECT_EQ(logs.errorCount(), 0) << path << ": " << (logs.lines().empty() ? "" : logs.lines().front().text);
    }
}

// The shop draws "prop0".."prop7" from the templates as they stand; each must show its prop.
TEST(PropContentTest, ThePropTemplatesDrawAsShopPictures) {
    for (int id = 0; id < 8; ++id) {
        const std::string name = "test_prop" + std::to_string(id);
        GameObject* templ = Resources::load("Props/Prop" + std::to_string(id));
        ASSERT_NE(templ, nullptr) << name;
        ASSERT_TRUE(registerPictureOf(name, *templ, 150, 100)) << name;
        const SpriteDef* def = SpriteLibrary::get().find(name, true);
        ASSERT_NE(def, nullptr) << name;
        ASSERT_NE(def->image, nullptr) << name;
        int opaque = 0;
        for (int y = 0; y < def->image->height; ++y)
            for (int x = 0; x < def->image->width; ++x) opaque += def->image->at(x, y)[3] > 128;
        // More than one pixel in twenty must be over half opaque: a 150 by 100 image needs at
        // least 751 of them.
        EXPECT_GT(opaque, def->image->width * def->image->height / 20) << name << " is nearly empty";
        // A nearly empty picture is saved too, since the EXPECT above does not end the test.
        if (const char* dir = std::getenv("TD_SAVE_PICTURES")) def->image->savePNG(std::string(dir) + "/" + name + ".png");
    }
}

}  // namespace
}  // namespace td
