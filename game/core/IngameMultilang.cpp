/*
 * Writes the texts of a language pack onto the labels of the gameplay interface. The reflected
 * fields connect the labels by name, a constant table pairs each label member with its pack key,
 * and ChangeLanguage walks that table and sets one text after another. A new caption therefore
 * needs a member, a reflected field and a table row; without the row its text is never changed
 * here.
 */
#include "game/core/IngameMultilang.h"

#include <string_view>

#include "engine/ui/Label.h"
#include "game/progress/LangPack.h"

namespace td {

// Some names differ only in case: lbvehicle is the caption of the vehicle-breaking score, while
// lbVehicle is the plain word for the vehicle.
void IngameMultilang::reflect(TypeBuilder<IngameMultilang>& t) {
    t.field("lbScore", &IngameMultilang::lbScore)
        .field("lbBest", &IngameMultilang::lbBest)
        .field("lbSkeddle", &IngameMultilang::lbSkeddle)
        .field("lbReady", &IngameMultilang::lbReady)
        .field("lbReset", &IngameMultilang::lbReset)
        .field("lbClearProp", &IngameMultilang::lbClearProp)
        .field("lbPause", &IngameMultilang::lbPause)
        .field("lbToMenu", &IngameMultilang::lbToMenu)
        .field("lbResume", &IngameMultilang::lbResume)
        .field("lbComplete", &IngameMultilang::lbComplete)
        .field("lbcoins", &IngameMultilang::lbcoins)
        .field("lbdamage", &IngameMultilang::lbdamage)
        .field("lbair", &IngameMultilang::lbair)
        .field("lbflip", &IngameMultilang::lbflip)
        .field("lbbone", &IngameMultilang::lbbone)
        .field("lbvehicle", &IngameMultilang::lbvehicle)
        .field("lbdis", &IngameMultilang::lbdis)
        .field("lbagain", &IngameMultilang::lbagain)
        .field("lbtolevel", &IngameMultilang::lbtolevel)
        .field("lbeject", &IngameMultilang::lbeject)
        .field("lbusekit", &IngameMultilang::lbusekit)
        .field("lbDoll", &IngameMultilang::lbDoll)
        .field("lbVehicle", &IngameMultilang::lbVehicle)
        .field("lbProps", &IngameMultilang::lbProps)
        .field("lbKit", &IngameMultilang::lbKit)
        .field("lbPose", &IngameMultilang::lbPose);
}
TD_REGISTER_COMPONENT(IngameMultilang)

namespace {
// A pointer to member names the field rather than one object's label, so a single constant table
// serves every instance. The keys view string literals, which live as long as the program.
struct Caption {
    Ref<Label> IngameMultilang::*label;
    std::string_view key;
};
constexpr Caption kCaptions[] = {
        {&IngameMultilang::lbScore, "score"},
        {&IngameMultilang::lbBest, "best"},
        {&IngameMultilang::lbSkeddle, "skeddle"},
        {&IngameMultilang::lbReady, "ready"},
        {&IngameMultilang::lbReset, "reset"},
        {&IngameMultilang::lbClearProp, "clearprop"},
        {&IngameMultilang::lbPause, "pause"},
        {&IngameMultilang::lbToMenu, "tomenu"},
        {&IngameMultilang::lbResume, "resume"},
        {&IngameMultilang::lbComplete, "skeddlecomplete"},
        {&IngameMultilang::lbcoins, "coinearned"},
        {&IngameMultilang::lbdamage, "damagescore"},
        {&IngameMultilang::lbair, "airtimescore"},
        {&IngameMultilang::lbflip, "flipscore"},
        {&IngameMultilang::lbbone, "bonebreakingscore"},
        {&IngameMultilang::lbvehicle, "vehiclebreakingscore"},
        {&IngameMultilang::lbdis, "dismemberscore"},
        {&IngameMultilang::lbagain, "again"},
        {&IngameMultilang::lbtolevel, "tolevels"},
        {&IngameMultilang::lbeject, "eject"},
        {&IngameMultilang::lbusekit, "usekit"},
        {&IngameMultilang::lbDoll, "doll"},
        {&IngameMultilang::lbVehicle, "vehicle"},
        {&IngameMultilang::lbProps, "prop"},
        {&IngameMultilang::lbKit, "kit"},
        {&IngameMultilang::lbPose, "nextpose"},
};
}  // namespace

void IngameMultilang::ChangeLanguage(const Json& langpack) {
    for (const Caption& c : kCaptions) {
        Label* l = (this->*c.label).get();
        // Labels that aren't linked are skipped, so an interface with only some of them still gets
        // its texts.
        if (!l) continue;
        std::string text = packText(langpack, c.key);
        // The colon is added after the lookup, so the pack holds these two without it: "Best" is
        // shown as "Best:".
        if (c.key == "score" || c.key == "best") text += ":";
        l->setText(text);
    }
}

}  // namespace td
