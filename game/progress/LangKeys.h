#pragma once
// Every language-pack key the game looks up, in one place. Code that shows a text
// names its key through these constants; the pack check in tests/progress reads this
// list, so a pack can neither miss a key the game uses nor carry one it never uses.
#include <array>
#include <string_view>

namespace td::langkey {

// In-game HUD, pause and results captions.
inline constexpr std::string_view again = "again";
inline constexpr std::string_view airtimescore = "airtimescore";
inline constexpr std::string_view best = "best";
inline constexpr std::string_view bonebreakingscore = "bonebreakingscore";
inline constexpr std::string_view clearprop = "clearprop";
inline constexpr std::string_view coinearned = "coinearned";
inline constexpr std::string_view damagescore = "damagescore";
inline constexpr std::string_view dismemberscore = "dismemberscore";
inline constexpr std::string_view skeddle = "skeddle";
inline constexpr std::string_view skeddlecomplete = "skeddlecomplete";
inline constexpr std::string_view doll = "doll";
inline constexpr std::string_view eject = "eject";
inline constexpr std::string_view flipscore = "flipscore";
inline constexpr std::string_view kit = "kit";
inline constexpr std::string_view nextpose = "nextpose";
inline constexpr std::string_view pause = "pause";
inline constexpr std::string_view prop = "prop";
inline constexpr std::string_view ready = "ready";
inline constexpr std::string_view reset = "reset";
inline constexpr std::string_view resume = "resume";
inline constexpr std::string_view score = "score";
inline constexpr std::string_view tolevels = "tolevels";
inline constexpr std::string_view tomenu = "tomenu";
inline constexpr std::string_view usekit = "usekit";
inline constexpr std::string_view vehicle = "vehicle";
inline constexpr std::string_view vehiclebreakingscore = "vehiclebreakingscore";

// Menu captions.
inline constexpr std::string_view taptostart = "taptostart";
inline constexpr std::string_view dailyloginreward = "dailyloginreward";
inline constexpr std::string_view mapeditor = "mapeditor";
inline constexpr std::string_view achievements = "achievements";
inline constexpr std::string_view achievementsearned = "achievementsearned";
inline constexpr std::string_view selectlevel = "selectlevel";

// Daily reward tiles.
inline constexpr std::string_view day = "day";
inline constexpr std::string_view today = "today";

// In-game shop titles by list kind, and its "nothing" row.
inline constexpr std::string_view selectdoll = "selectdoll";
inline constexpr std::string_view selectvehicle = "selectvehicle";
inline constexpr std::string_view selectkit = "selectkit";
inline constexpr std::string_view selectprop = "selectprop";
inline constexpr std::string_view none = "none";

// Mission panel and mission texts ({0} amount, {1} launches needed).
inline constexpr std::string_view rewardtext = "rewardtext";
inline constexpr std::string_view coinamount = "coinamount";
inline constexpr std::string_view unlockmissionscore = "unlockmissionscore";
inline constexpr std::string_view unlockmissionscorewithvehicle = "unlockmissionscorewithvehicle";

// Achievement list (descriptions take {0} = the target).
inline constexpr std::string_view collect = "collect";
inline constexpr std::string_view completed = "completed";
inline constexpr std::string_view completeskeddle = "completeskeddle";
inline constexpr std::string_view scorepoints = "scorepoints";
inline constexpr std::string_view breakbonetimes = "breakbonetimes";
inline constexpr std::string_view dismemberparts = "dismemberparts";
inline constexpr std::string_view onairfor = "onairfor";
inline constexpr std::string_view doflips = "doflips";
inline constexpr std::string_view breakvehicleparts = "breakvehicleparts";
inline constexpr std::string_view earncoins = "earncoins";
inline constexpr std::string_view watchvideostime = "watchvideostime";

// The results panel's banner and buttons.
inline constexpr std::string_view newbest = "newbest";
inline constexpr std::string_view unlocklevel = "unlocklevel";
inline constexpr std::string_view trymore = "trymore";
inline constexpr std::string_view toeditor = "toeditor";
// Notices about the saved progress.
inline constexpr std::string_view savefailing = "savefailing";
inline constexpr std::string_view saverestored = "saverestored";
inline constexpr std::string_view savereset = "savereset";
// A saved map file that could not be read was set aside ({0} its name).
inline constexpr std::string_view mapsetaside = "mapsetaside";

// The rate dialog: its two messages (the second offers the coin reward) and its buttons.
inline constexpr std::string_view ratequestion = "ratequestion";
inline constexpr std::string_view rateforcoins = "rateforcoins";
inline constexpr std::string_view ratenow = "ratenow";
inline constexpr std::string_view ratelater = "ratelater";
inline constexpr std::string_view neverrate = "neverrate";

// The launch button's hint until the player's first real launch.
inline constexpr std::string_view holdtolaunch = "holdtolaunch";

// Adverts: the interstitial countdown ({0} seconds), the house adverts ({0} an item or level name).
inline constexpr std::string_view adsin = "adsin";
inline constexpr std::string_view adloading = "adloading";
inline constexpr std::string_view adclosein = "adclosein";
inline constexpr std::string_view adrewardin = "adrewardin";
inline constexpr std::string_view adrewardearned = "adrewardearned";
inline constexpr std::string_view adtry = "adtry";
inline constexpr std::string_view adplaynow = "adplaynow";
inline constexpr std::string_view adwelcome = "adwelcome";
inline constexpr std::string_view adcontinue = "adcontinue";
inline constexpr std::string_view adlabel = "adlabel";

// Front end: the menu's buttons, the loader, the lucky wheel ("spinsleft" and "youreceive"
// are prefixes followed straight by a number), the online bonus and the doubled daily take.
inline constexpr std::string_view luckyspin = "luckyspin";
inline constexpr std::string_view spin = "spin";
inline constexpr std::string_view spinsleft = "spinsleft";
inline constexpr std::string_view freespin = "freespin";
inline constexpr std::string_view freespinready = "freespinready";
inline constexpr std::string_view now = "now";
inline constexpr std::string_view youwon = "youwon";
inline constexpr std::string_view nothingwon = "nothingwon";
inline constexpr std::string_view onlinebonus = "onlinebonus";
inline constexpr std::string_view bonusready = "bonusready";
inline constexpr std::string_view youreceive = "youreceive";
inline constexpr std::string_view take = "take";
inline constexpr std::string_view takex2 = "takex2";
inline constexpr std::string_view collectx2 = "collectx2";
inline constexpr std::string_view play = "play";
// Priced rows and reward panels: an owned item's tag, the second tap an expensive purchase
// asks for, the time until the next daily reward.
inline constexpr std::string_view use = "use";
inline constexpr std::string_view owned = "owned";
inline constexpr std::string_view tapagaintobuy = "tapagaintobuy";
inline constexpr std::string_view nextrewardin = "nextrewardin";
inline constexpr std::string_view shop = "shop";
inline constexpr std::string_view loading = "loading";

// The map editor's palette and its bonus-item panel.
inline constexpr std::string_view editoritems = "editoritems";
inline constexpr std::string_view editordolls = "editordolls";
inline constexpr std::string_view editorflip = "editorflip";
inline constexpr std::string_view editordelete = "editordelete";
inline constexpr std::string_view editorduplicate = "editorduplicate";
inline constexpr std::string_view editorundo = "editorundo";
inline constexpr std::string_view editorredo = "editorredo";
inline constexpr std::string_view editorsnap = "editorsnap";
inline constexpr std::string_view editorbonus = "editorbonus";
inline constexpr std::string_view editorfinish = "editorfinish";
inline constexpr std::string_view editoroverlap = "editoroverlap";
inline constexpr std::string_view editorunlock = "editorunlock";
inline constexpr std::string_view editorbonustitle = "editorbonustitle";

// The map gallery, the name dialog and the finished-map dialog ("mapnameprefix" and
// "mapbestprefix" are followed straight by the map's name and best score).
inline constexpr std::string_view mapsgallery = "mapsgallery";
inline constexpr std::string_view newmap = "newmap";
inline constexpr std::string_view mapnameprefix = "mapnameprefix";
inline constexpr std::string_view mapbestprefix = "mapbestprefix";
inline constexpr std::string_view mapedit = "mapedit";
inline constexpr std::string_view back = "back";
inline constexpr std::string_view nomaps = "nomaps";
inline constexpr std::string_view namemaptitle = "namemaptitle";
inline constexpr std::string_view namemaphint = "namemaphint";
inline constexpr std::string_view ok = "ok";
inline constexpr std::string_view cancel = "cancel";
inline constexpr std::string_view mapsaved = "mapsaved";
inline constexpr std::string_view rename = "rename";
inline constexpr std::string_view keepediting = "keepediting";

// Replays and clips: the results' buttons, the replay's tag and skip button, the clip's
// progress and where it went ("clipsaved" is followed by the file's path on its own line),
// the level list's and the gallery's button for a best launch.
inline constexpr std::string_view watchagain = "watchagain";
inline constexpr std::string_view saveclip = "saveclip";
inline constexpr std::string_view replay = "replay";
inline constexpr std::string_view skip = "skip";
inline constexpr std::string_view savingclip = "savingclip";
inline constexpr std::string_view clipsaved = "clipsaved";
inline constexpr std::string_view clipfailed = "clipfailed";
inline constexpr std::string_view watchbest = "watchbest";

inline constexpr std::string_view all[] = {
    again, airtimescore, best, bonebreakingscore, clearprop, coinearned, damagescore,
    dismemberscore, skeddle, skeddlecomplete, doll, eject, flipscore, kit, nextpose, pause,
    prop, ready, reset, resume, score, tolevels, tomenu, usekit, vehicle, vehiclebreakingscore,
    taptostart, dailyloginreward, mapeditor, achievements, achievementsearned, selectlevel, day, today,
    selectdoll, selectvehicle, selectkit, selectprop, none, rewardtext, coinamount,
    unlockmissionscore, unlockmissionscorewithvehicle, collect, completed, completeskeddle,
    scorepoints, breakbonetimes, dismemberparts, onairfor, doflips, breakvehicleparts,
    earncoins, watchvideostime, ratequestion, rateforcoins, ratenow, ratelater, neverrate,
    newbest, unlocklevel, trymore, toeditor,
    savefailing, saverestored, savereset, mapsetaside,
    holdtolaunch,
    adsin, adloading, adclosein, adrewardin, adrewardearned, adtry, adplaynow, adwelcome, adcontinue, adlabel,
    luckyspin, spin, spinsleft, freespin, freespinready, now, youwon, nothingwon, onlinebonus,
    bonusready, youreceive, take, takex2, collectx2, play, shop, loading,
    use, owned, tapagaintobuy, nextrewardin,
    editoritems, editordolls, editorflip, editordelete, editorduplicate, editorundo, editorredo,
    editorsnap, editorbonus, editorfinish, editoroverlap, editorunlock, editorbonustitle,
    mapsgallery, newmap, mapnameprefix, mapbestprefix, mapedit, back, nomaps, namemaptitle, namemaphint, ok, cancel, mapsaved, rename, keepediting,
    watchagain, saveclip, replay, skip, savingclip, clipsaved, clipfailed, watchbest,
};

}  // namespace td::langkey
