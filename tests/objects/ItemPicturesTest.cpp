// Every vehicle and kit of the catalogue has a template that loads as its kind and draws
// a sizeable picture of itself (the shop rows draw their pictures from the templates).
#include <gtest/gtest.h>

#include <cstdlib>

#include "ObjectsTestKit.h"
#include "engine/render/Capture.h"
#include "game/objects/Kit.h"
#include "game/progress/GameFlowData.h"
#include "game/shared/Vehicle.h"

namespace td {
namespace {

TEST(ItemPicturesTest, EveryVehicleAndKitTemplateLoadsAndDrawsItsPicture) {
    objtest::Scene scene;
    auto* flow = createObject("GameFlowData")->addComponent<GameFlowData>();
    const char* dump = std::getenv("TD_PICTURE_DIR");  // for looking at them
    for (auto [type, prefix] : {std::pair{SHOP_TYPE::VEHICLE, "vehicle"}, std::pair{SHOP_TYPE::KIT, "kit"}}) {
        ASSERT_NE(flow->pool(type), nullptr);
        for (const CatalogueItem& item : *flow->pool(type)) {
            GameObject* t = item.getTemplate();
            ASSERT_NE(t, nullptr) << item.itemName << " has no template";
            if (type == SHOP_TYPE::VEHICLE) {
                auto* v = t->getComponent<Vehicle>();
                ASSERT_NE(v, nullptr) << item.itemName;
                EXPECT_EQ(v->id, item.id);
                EXPECT_FALSE(v->prefix.empty()) << item.itemName;
            } else {
                ASSERT_NE(t->getComponent<Kit>(), nullptr) << item.itemName;
            }
            Image img = captureObject(*t, 256, 160);
            ASSERT_FALSE(img.empty()) << item.itemName;
            int opaque = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) opaque += img.at(x, y)[3] > 200;
            EXPECT_GT(opaque, img.width * img.height / 20) << item.itemName << " draws something sizeable";
            if (dump) img.savePNG(std::string(dump) + "/" + prefix + std::to_string(item.id) + ".png");
        }
    }
}

}  // namespace
}  // namespace td
