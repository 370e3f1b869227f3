"""The sprites of the levels (content/sprites/levels.json): skies, ground bodies and
their top strips, scenery of each theme, the prop slot's outlined plus and the level
pictures level0..level8 for the level list. Flat fills with the dark outline colour,
like content/sprites/level.json. Written by levelgen.py."""
import random

LINE = "$line"


def sky(top, bottom):
    return {"size": [64, 256], "shapes": [{"box": [-2, -2, 68, 260], "fill": {"linear": [top, bottom]}}]}


def body(base, dark, extra=()):
    """A square tile of a solid body: a vertical gradient and its own marks."""
    return {"size": [100, 100], "shapes": [{"box": [-2, -2, 104, 104], "fill": {"linear": [base, dark]}}] + list(extra)}


def strip(light, dark, fleck=None):
    """A top band 0.4 units tall per unit wide, the dark line at its foot (as grass_strip)."""
    shapes = [{"box": [-2, -2, 104, 44], "fill": LINE}, {"box": [-2, -2, 104, 36], "fill": {"linear": [light, dark]}}]
    if fleck:
        shapes.append({"box": [-2, 4, 104, 6], "fill": fleck, "opacity": 0.8})
    return {"size": [100, 40], "shapes": shapes}


def outlined(shape, fill, width=6):
    """The same shape twice: in the line colour, then grown inward in its fill."""
    a = dict(shape, fill=LINE)
    b = dict(shape, fill=fill, grow=-width)
    return [a, b]


def stars_sprite():
    """Small stars: drawn over 32 x 16 units, so a dot of 1 reference pixel is a fleck."""
    rng = random.Random(3)
    shapes = []
    for _ in range(90):
        x, y, r = rng.uniform(0, 400), rng.uniform(0, 200), rng.choice([0.5, 0.7, 0.9, 1.2])
        shapes.append({"circle": [round(x, 1), round(y, 1), r], "fill": "#ffffff", "opacity": round(rng.uniform(0.5, 1), 2)})
    for _ in range(4):
        x, y = rng.uniform(20, 380), rng.uniform(20, 180)
        shapes.append({"star": [round(x, 1), round(y, 1), 3, 1, 4], "fill": "#fff6c8"})
    return {"size": [400, 200], "shapes": shapes}


def picture(sky_top, sky_bottom, ground, extra):
    """A level's picture for the level list: 320 x 180 reference pixels, outlined."""
    return {"size": [320, 180], "shapes": [
        {"box": [0, 0, 320, 180], "radius": 8, "fill": {"linear": [sky_top, sky_bottom]}},
    ] + extra + ground + [
        {"box": [0, 0, 320, 180], "radius": 8, "fill": None, "outline": 8, "outlineColor": LINE},
    ]}


def pictures():
    p = {}
    p["level0"] = picture("#8ccbf5", "#def3ff", [
        {"box": [0, 130, 320, 50], "fill": "#94592f"}, {"box": [0, 124, 320, 12], "fill": "#5fc03f"}], [
        {"circle": [52, 42, 20], "fill": "#ffd84a", "outline": 4, "outlineColor": "#f0b429"},
        {"box": [18, 84, 46, 46], "fill": "#d2573c", "outline": 4, "outlineColor": LINE},
        {"polygon": [[90, 124], [160, 124], [160, 92]], "fill": "#e9a25a", "outline": 4, "outlineColor": LINE},
        {"box": [216, 70, 16, 56], "fill": "#d2573c", "outline": 4, "outlineColor": LINE},
        {"circle": [190, 70, 12], "fill": "#e23b3b", "outline": 4, "outlineColor": LINE},
        {"circle": [270, 96, 14], "fill": "#3d8bfd", "outline": 4, "outlineColor": LINE}])
    steps = []
    for i in range(7):
        steps.append({"box": [i * 40 - 4, 40 + i * 20, 48, 180], "fill": "#9aa3ad", "outline": 4, "outlineColor": LINE})
    p["level1"] = picture("#6d7fcf", "#f6b38a", steps, [
        {"circle": [250, 50, 24], "fill": "#ffb25a", "opacity": 0.9}])
    p["level2"] = picture("#f5b66b", "#ffe3b8", [
        {"box": [0, 146, 320, 34], "fill": "#8b8f96"}], [
        {"box": [30, 20, 14, 130], "fill": "#ffcc1f", "outline": 4, "outlineColor": LINE},
        {"box": [30, 20, 200, 12], "fill": "#ffcc1f", "outline": 4, "outlineColor": LINE},
        {"line": [[200, 32], [200, 80]], "width": 3, "fill": LINE},
        {"box": [100, 70, 150, 14], "fill": "#e0452f", "outline": 4, "outlineColor": LINE, "rotate": -8},
        {"box": [150, 110, 120, 14], "fill": "#e0452f", "outline": 4, "outlineColor": LINE},
        {"box": [250, 120, 26, 26], "fill": "#d83a2a", "outline": 4, "outlineColor": LINE}])
    p["level3"] = picture("#f2a65a", "#fde2b0", [
        {"polygon": [[0, 60], [110, 60], [118, 180], [0, 180]], "fill": "#c4622d", "outline": 4, "outlineColor": LINE},
        {"polygon": [[230, 90], [320, 90], [320, 180], [222, 180]], "fill": "#c4622d", "outline": 4, "outlineColor": LINE},
        {"box": [110, 160, 120, 20], "fill": "#8d3b1d"}], [
        {"circle": [260, 40, 18], "fill": "#fff1b0"},
        {"box": [150, 120, 20, 40], "fill": "#b4532a", "outline": 4, "outlineColor": LINE}])
    p["level4"] = picture("#9fd8e8", "#e9f7e0", [
        {"box": [0, 140, 320, 40], "fill": "#c98a4b", "outline": 4, "outlineColor": LINE}], [
        {"polygon": [[20, 140], [50, 60], [80, 140]], "fill": "#2f8f3a"},
        {"polygon": [[250, 140], [280, 50], [310, 140]], "fill": "#2f8f3a"},
        {"circle": [120, 112, 28], "fill": "#c8ced6", "outline": 5, "outlineColor": LINE},
        {"circle": [120, 112, 8], "fill": LINE},
        {"circle": [200, 112, 28], "fill": "#c8ced6", "outline": 5, "outlineColor": LINE},
        {"circle": [200, 112, 8], "fill": LINE}])
    p["level5"] = picture("#0b1230", "#2a3a6e", [
        {"box": [0, 90, 90, 90], "fill": "#5b6d8a", "outline": 4, "outlineColor": LINE},
        {"box": [120, 110, 80, 70], "fill": "#4a5a78", "outline": 4, "outlineColor": LINE},
        {"box": [230, 80, 90, 100], "fill": "#5b6d8a", "outline": 4, "outlineColor": LINE}], [
        {"circle": [260, 36, 16], "fill": "#f3f0d0"},
        {"box": [20, 110, 14, 14], "fill": "#ffd86b"}, {"box": [54, 130, 14, 14], "fill": "#ffd86b"},
        {"box": [140, 130, 14, 14], "fill": "#ffd86b"}, {"box": [260, 100, 14, 14], "fill": "#ffd86b"}])
    p["level6"] = picture("#1a120c", "#3a2a1e", [
        {"box": [0, 0, 320, 30], "fill": "#4a3b30"}, {"box": [0, 140, 320, 40], "fill": "#4a3b30"},
        {"box": [0, 136, 320, 6], "fill": "#8a8f96"}], [
        {"box": [40, 30, 12, 106], "fill": "#a8722f", "outline": 3, "outlineColor": LINE},
        {"box": [260, 30, 12, 106], "fill": "#a8722f", "outline": 3, "outlineColor": LINE},
        {"box": [120, 100, 70, 34], "fill": "#6d747c", "outline": 4, "outlineColor": LINE},
        {"circle": [138, 136, 8], "fill": LINE}, {"circle": [172, 136, 8], "fill": LINE},
        {"circle": [90, 60, 8], "fill": "#ffcf5a"}])
    p["level7"] = picture("#2a0f12", "#a8361f", [
        {"polygon": [[20, 180], [130, 50], [190, 50], [300, 180]], "fill": "#4a2a26", "outline": 4, "outlineColor": LINE},
        {"box": [0, 160, 320, 20], "fill": "#ff7a1a"}], [
        {"ellipse": [160, 50, 30, 8], "fill": "#ff9a2a"},
        {"circle": [80, 40, 10], "fill": "#ffb347", "outline": 3, "outlineColor": LINE},
        {"line": [[80, 40], [50, 10]], "width": 6, "fill": "#ff7a1a"},
        {"circle": [240, 70, 8], "fill": "#ffb347", "outline": 3, "outlineColor": LINE}])
    p["level8"] = picture("#05060f", "#141a3a", [
        {"box": [0, 140, 320, 40], "fill": "#8e9aa6", "outline": 4, "outlineColor": LINE}], [
        {"circle": [250, 50, 30], "fill": "#d97a4a"},
        {"ellipse": [250, 50, 48, 10], "fill": None, "outline": 4, "outlineColor": "#f3c28a"},
        {"circle": [40, 30, 2], "fill": "#ffffff"}, {"circle": [120, 60, 2], "fill": "#ffffff"},
        {"circle": [180, 24, 2], "fill": "#ffffff"}, {"circle": [90, 100, 2], "fill": "#ffffff"},
        {"circle": [100, 130, 18], "fill": "#3d8bfd", "outline": 4, "outlineColor": LINE},
        {"circle": [200, 110, 14], "fill": "#e23b3b", "outline": 4, "outlineColor": LINE}])
    return p


def obstacles():
    """The scattered obstacles' looks, one kind per theme (levelgen.py picks them per
    level): white where a level tints them, outlined like the rest of the scenery."""
    o = {}
    o["obst_tyre"] = {"size": [200, 200], "shapes": [
        {"circle": [100, 100, 96], "fill": "#2b2f35", "outline": 8, "outlineColor": LINE},
        {"circle": [100, 100, 92], "fill": None, "outline": 10, "outlineColor": "#3d434b"},
        {"circle": [100, 100, 46], "fill": "#c9d1d9", "outline": 8, "outlineColor": LINE},
        {"circle": [100, 100, 14], "fill": "#5d6670"}]
        + [{"box": [94, 6, 12, 20], "fill": "#1c2026", "rotate": 0}]}
    o["obst_lantern"] = {"size": [160, 200], "shapes": [
        {"ellipse": [80, 104, 78, 82], "fill": "#ffffff", "opacity": 0.22},
        {"box": [56, 8, 48, 26], "radius": 6, "fill": "#f2c230", "outline": 6, "outlineColor": LINE},
        {"ellipse": [80, 104, 62, 70], "fill": {"radial": ["#ffffff", "#dcdcdc"]}, "outline": 7, "outlineColor": LINE},
        {"ellipse": [80, 104, 36, 70], "fill": None, "outline": 4, "outlineColor": "#00000040"},
        {"ellipse": [80, 104, 10, 70], "fill": None, "outline": 4, "outlineColor": "#00000040"},
        {"box": [56, 170, 48, 22], "radius": 6, "fill": "#f2c230", "outline": 6, "outlineColor": LINE}]}
    o["obst_girder"] = {"size": [600, 100], "shapes": [
        {"box": [0, 0, 600, 100], "fill": "#e0452f", "outline": 7, "outlineColor": LINE},
        {"box": [6, 6, 588, 14], "fill": "#f2664c"}, {"box": [6, 80, 588, 14], "fill": "#b23424"}]
        + [{"polygon": [[20 + 96 * k, 26], [92 + 96 * k, 26], [56 + 96 * k, 74]], "fill": LINE, "radius": 4}
           for k in range(6)]}
    o["obst_block"] = {"size": [100, 100], "shapes": [
        {"box": [0, 0, 100, 100], "radius": 6, "fill": "#bdb7ad", "outline": 6, "outlineColor": LINE},
        {"box": [10, 10, 80, 18], "radius": 3, "fill": "#d6d1c8"},
        {"line": [[30, 100], [36, 70], [28, 52]], "width": 4, "fill": "#8a847a"},
        {"circle": [70, 68, 6], "fill": "#8a847a"},
        {"line": [[62, 0], [62, -12]], "width": 6, "fill": "#8a4f1c"}]}
    o["obst_rock"] = {"size": [200, 180], "shapes": [
        {"polygon": [[18, 120], [40, 40], [96, 8], [160, 24], [194, 92], [170, 166], [70, 174]], "radius": 14,
         "fill": {"linear": ["#ffffff", "#b8b8b8"]}, "outline": 8, "outlineColor": LINE},
        {"polygon": [[60, 60], [96, 30], [130, 44], [100, 70]], "fill": "#ffffff", "opacity": 0.55, "radius": 6},
        {"line": [[120, 100], [150, 130], [140, 160]], "width": 5, "fill": "#00000055"}]}
    o["obst_magma"] = {"size": [200, 180], "shapes": [
        {"polygon": [[18, 120], [40, 40], [96, 8], [160, 24], [194, 92], [170, 166], [70, 174]], "radius": 14,
         "fill": {"linear": ["#4d3b3a", "#2a1e1e"]}, "outline": 8, "outlineColor": LINE},
        {"line": [[50, 60], [90, 96], [80, 140]], "width": 9, "fill": "#ff7a1a"},
        {"line": [[90, 96], [140, 80], [170, 110]], "width": 7, "fill": "#ffb020"},
        {"line": [[50, 60], [90, 96], [80, 140]], "width": 3, "fill": "#ffe27a"}]}
    o["obst_log"] = {"size": [400, 100], "shapes": [
        {"box": [0, 4, 380, 92], "radius": 40, "fill": "#a8722f", "outline": 7, "outlineColor": LINE},
        {"line": [[40, 30], [150, 30]], "width": 5, "fill": "#7a4f1c"},
        {"line": [[120, 64], [280, 64]], "width": 5, "fill": "#7a4f1c"},
        {"line": [[220, 30], [330, 30]], "width": 5, "fill": "#7a4f1c"},
        {"ellipse": [356, 50, 40, 46], "fill": "#e0b070", "outline": 7, "outlineColor": LINE},
        {"ellipse": [356, 50, 22, 26], "fill": None, "outline": 4, "outlineColor": "#a8722f"}]}
    o["obst_crystal"] = {"size": [160, 200], "shapes": [
        {"polygon": [[80, 4], [130, 60], [110, 196], [50, 196], [30, 60]], "fill": "#ffffff", "opacity": 0.25,
         "grow": 10},
        {"polygon": [[80, 4], [130, 60], [110, 196], [50, 196], [30, 60]], "fill": {"linear": ["#ffffff", "#9a9a9a"]},
         "outline": 7, "outlineColor": LINE},
        {"polygon": [[80, 4], [96, 60], [80, 196], [64, 60]], "fill": "#ffffff", "opacity": 0.6},
        {"polygon": [[30, 60], [64, 60], [50, 196]], "fill": "#000000", "opacity": 0.18}]}
    o["obst_panel"] = {"size": [300, 110], "shapes": [
        {"box": [0, 0, 300, 110], "radius": 6, "fill": "#c3ccd5", "outline": 7, "outlineColor": LINE}]
        + [{"box": [12 + 70 * k, 12, 62, 86], "fill": {"linear": ["#4f7bd9", "#233a80"]}, "outline": 3,
            "outlineColor": LINE} for k in range(4)]}
    o["obst_plate"] = {"size": [100, 100], "shapes": [
        {"polygon": [[4, 10], [90, 2], [98, 70], [60, 98], [8, 84]], "radius": 4, "fill": "#8e9aa6", "outline": 6,
         "outlineColor": LINE},
        {"circle": [18, 18, 4], "fill": LINE}, {"circle": [82, 14, 4], "fill": LINE}, {"circle": [20, 76, 4], "fill": LINE},
        {"line": [[40, 30], [70, 60]], "width": 6, "fill": "#ffcc1f"}]}
    return o


def sprites():
    s = {}
    s.update(obstacles())
    # The prop slot: a round pale button with an outlined yellow plus.
    s["prop_slot"] = {"size": [200, 200], "shapes": [
        {"circle": [100, 100, 96], "fill": "#ffffff", "opacity": 0.35},
        {"circle": [100, 100, 84], "fill": "#ffffff", "opacity": 0.55, "outline": 10, "outlineColor": LINE},
        {"capsule": [100, 48, 100, 152, 20], "fill": LINE},
        {"capsule": [48, 100, 152, 100, 20], "fill": LINE},
        {"capsule": [100, 48, 100, 152, 20], "fill": "#ffd23f", "grow": -7},
        {"capsule": [48, 100, 152, 100, 20], "fill": "#ffd23f", "grow": -7},
    ]}
    s["sky_evening"] = sky("#6d7fcf", "#f6b38a")
    s["sky_builder"] = sky("#f5b66b", "#ffe9c4")
    s["sky_desert"] = sky("#6fb6e8", "#fde7bd")
    s["sky_forest"] = sky("#8fd0e6", "#eef8e2")
    s["sky_night"] = sky("#0b1230", "#2a3a6e")
    s["sky_cave"] = sky("#120c08", "#3a2a1e")
    s["sky_volcano"] = sky("#2a0f12", "#b5401f")
    s["sky_space"] = sky("#03040b", "#161c40")
    s["stars"] = stars_sprite()
    s["moon"] = {"size": [200, 200], "shapes": [
        {"circle": [100, 100, 96], "fill": "#f3f0d0", "opacity": 0.25},
        {"circle": [100, 100, 70], "fill": "#f3f0d0", "outline": 5, "outlineColor": "#c9c3a0"},
        {"circle": [78, 84, 14], "fill": "#dcd6b2"}, {"circle": [120, 120, 10], "fill": "#dcd6b2"},
        {"circle": [122, 74, 7], "fill": "#dcd6b2"}]}
    s["planet"] = {"size": [300, 300], "shapes": [
        {"circle": [150, 150, 90], "fill": {"linear": ["#f0a06a", "#b8502e"]}, "outline": 6, "outlineColor": LINE},
        {"box": [70, 120, 160, 14], "fill": "#ffffff", "opacity": 0.18},
        {"ellipse": [150, 150, 140, 28], "fill": None, "outline": 8, "outlineColor": "#f3c28a", "rotate": -15}]}
    s["rock_body"] = body("#9aa3ad", "#6f7780", [
        {"polygon": [[10, 30], [30, 24], [40, 34]], "fill": "#5c646c", "radius": 3},
        {"polygon": [[60, 70], [86, 62], [90, 76]], "fill": "#5c646c", "radius": 3},
        {"circle": [70, 24, 6], "fill": "#b6bec6"}])
    s["rock_top"] = strip("#c9d0d6", "#98a1aa", "#e4e8ec")
    s["stone_block"] = body("#a8adb3", "#858b92", [
        {"box": [0, 0, 100, 100], "fill": None, "outline": 5, "outlineColor": "#5a6066"},
        {"box": [10, 10, 40, 12], "fill": "#c2c6cb", "radius": 3}])
    # Dressed stone in running bond, warm in the evening light (the Stairway).
    s["paving"] = body("#d9c7a2", "#b49c74", [
        {"line": [[-2, 50], [102, 50]], "width": 4, "fill": "#8c7656"},
        {"line": [[-2, 100], [102, 100]], "width": 4, "fill": "#8c7656"},
        {"line": [[34, 0], [34, 50]], "width": 4, "fill": "#8c7656"},
        {"line": [[84, 50], [84, 100]], "width": 4, "fill": "#8c7656"},
        {"box": [40, 8, 36, 8], "radius": 3, "fill": "#e8dbc0", "opacity": 0.8},
        {"circle": [18, 74, 3], "fill": "#9c8462"}])
    s["paving_top"] = strip("#efe3c8", "#c9b58e", "#fff6e0")
    # The station's hull: long dark plates, a lit seam, no grid (the Space Station).
    s["hull"] = {"size": [100, 100], "shapes": [
        {"box": [-2, -2, 104, 104], "fill": {"linear": ["#5b6878", "#2f3846"]}},
        {"box": [-2, 30, 104, 5], "fill": "#7fe3ff", "opacity": 0.55},
        {"box": [-2, 70, 104, 3], "fill": "#1d232d"},
        {"circle": [20, 52, 3], "fill": "#1d232d"}, {"circle": [70, 52, 3], "fill": "#1d232d"}]}
    s["hull_top"] = strip("#a9b6c4", "#7c8998", "#7fe3ff")
    s["sandstone"] = body("#c8582a", "#8a3416", [
        {"box": [-2, 26, 104, 10], "fill": "#f0a060", "opacity": 0.85},
        {"box": [-2, 64, 104, 8], "fill": "#5e200c", "opacity": 0.6},
        {"circle": [30, 50, 5], "fill": "#5e200c", "opacity": 0.6}])
    s["sand_top"] = strip("#f6cf8a", "#dc9a4e", "#fbe3b5")
    s["metal_panel"] = body("#9aa6b2", "#717d8a", [
        {"box": [3, 3, 94, 94], "radius": 6, "fill": None, "outline": 4, "outlineColor": "#4f5965"},
        {"circle": [12, 12, 4], "fill": "#4f5965"}, {"circle": [88, 12, 4], "fill": "#4f5965"},
        {"circle": [12, 88, 4], "fill": "#4f5965"}, {"circle": [88, 88, 4], "fill": "#4f5965"},
        {"box": [20, 44, 60, 10], "radius": 5, "fill": "#c3ccd5"}])
    s["metal_top"] = {"size": [100, 40], "shapes": [
        {"box": [-2, -2, 104, 44], "fill": LINE},
        {"box": [-2, -2, 104, 34], "fill": "#ffcc1f"},
        {"polygon": [[0, 0], [20, 0], [0, 32]], "fill": LINE},
        {"polygon": [[40, 0], [60, 0], [30, 32], [10, 32]], "fill": LINE},
        {"polygon": [[80, 0], [100, 0], [70, 32], [50, 32]], "fill": LINE},
        {"polygon": [[100, 16], [100, 32], [90, 32]], "fill": LINE}]}
    s["concrete"] = body("#c4bfb6", "#a19b91", [
        {"line": [[0, 50], [100, 50]], "width": 3, "fill": "#8a847a"},
        {"line": [[50, 0], [50, 50]], "width": 3, "fill": "#8a847a"},
        {"circle": [24, 74, 4], "fill": "#8a847a"}])
    s["roof_top"] = strip("#6b4a3a", "#4a3026", "#8d6a55")
    s["facade"] = body("#5b6d8a", "#4a5a78", [
        {"box": [14, 14, 28, 28], "fill": "#ffd86b", "outline": 4, "outlineColor": LINE},
        {"box": [58, 14, 28, 28], "fill": "#2c3650", "outline": 4, "outlineColor": LINE},
        {"box": [14, 58, 28, 28], "fill": "#2c3650", "outline": 4, "outlineColor": LINE},
        {"box": [58, 58, 28, 28], "fill": "#ffd86b", "outline": 4, "outlineColor": LINE}])
    s["coal_rock"] = body("#3d3733", "#211d1a", [
        {"circle": [20, 24, 6], "fill": "#141110"}, {"circle": [70, 40, 8], "fill": "#141110"},
        {"circle": [44, 76, 5], "fill": "#141110"}, {"circle": [84, 84, 3], "fill": "#ffd86b", "opacity": 0.8}])
    s["coal_top"] = strip("#8a7b6c", "#5c5046", "#b3a08a")
    s["planks"] = body("#d8893a", "#b86f2c", [
        {"line": [[25, -2], [25, 102]], "width": 4, "fill": "#8a4f1c"},
        {"line": [[50, -2], [50, 102]], "width": 4, "fill": "#8a4f1c"},
        {"line": [[75, -2], [75, 102]], "width": 4, "fill": "#8a4f1c"},
        {"circle": [12, 10, 3], "fill": "#5a3310"}, {"circle": [62, 90, 3], "fill": "#5a3310"}])
    s["lava"] = {"size": [100, 100], "shapes": [
        {"box": [-2, -2, 104, 104], "fill": {"linear": ["#ffb020", "#d8341a"]}},
        {"ellipse": [30, 30, 18, 8], "fill": "#ffe27a", "opacity": 0.8},
        {"ellipse": [74, 62, 14, 6], "fill": "#ffe27a", "opacity": 0.7},
        {"circle": [50, 84, 6], "fill": "#ff7a1a"}]}
    s["skyline"] = {"size": [400, 200], "pivot": [0.5, 0], "shapes": [
        {"polygon": [[0, 204], [0, 90], [40, 90], [40, 60], [80, 60], [80, 120], [110, 120], [110, 30], [130, 30],
                     [130, 10], [140, 10], [140, 30], [160, 30], [160, 100], [200, 100], [200, 70], [250, 70],
                     [250, 130], [280, 130], [280, 50], [330, 50], [330, 110], [360, 110], [360, 80], [400, 80],
                     [400, 204]], "fill": "#ffffff"}]}
    s["chimney"] = {"size": [60, 100], "pivot": [0.5, 0], "shapes": [
        {"box": [8, 14, 44, 90], "fill": "#b8493a", "outline": 5, "outlineColor": LINE},
        {"box": [2, 4, 56, 16], "fill": "#6b4a3a", "outline": 5, "outlineColor": LINE}]}
    s["water_tank"] = {"size": [120, 160], "pivot": [0.5, 0], "shapes": [
        {"line": [[24, 160], [30, 90]], "width": 8, "fill": LINE}, {"line": [[96, 160], [90, 90]], "width": 8, "fill": LINE},
        {"line": [[26, 130], [94, 110]], "width": 5, "fill": LINE},
        {"box": [12, 30, 96, 64], "radius": 8, "fill": "#9c6b40", "outline": 6, "outlineColor": LINE},
        {"polygon": [[8, 34], [60, 4], [112, 34]], "fill": "#6b4a3a", "outline": 5, "outlineColor": LINE}]}
    s["crane"] = {"size": [300, 400], "pivot": [0.2, 0], "shapes": [
        {"box": [44, 40, 32, 364], "fill": "#ffcc1f", "outline": 6, "outlineColor": LINE},
        {"line": [[48, 60], [72, 100], [48, 140], [72, 180], [48, 220], [72, 260], [48, 300], [72, 340], [48, 380]],
         "width": 5, "fill": LINE},
        {"box": [0, 28, 300, 22], "fill": "#ffcc1f", "outline": 6, "outlineColor": LINE},
        {"line": [[250, 50], [250, 180]], "width": 4, "fill": LINE},
        {"box": [236, 176, 28, 20], "fill": "#6d747c", "outline": 4, "outlineColor": LINE},
        {"box": [4, 50, 40, 40], "fill": "#6d747c", "outline": 5, "outlineColor": LINE}]}
    s["cactus"] = {"size": [90, 140], "pivot": [0.5, 0], "shapes":
                   outlined({"capsule": [45, 20, 45, 140, 16]}, "#4f9a3a") +
                   outlined({"capsule": [18, 50, 18, 80, 10]}, "#4f9a3a") +
                   outlined({"capsule": [72, 40, 72, 74, 10]}, "#4f9a3a")}
    s["mesa"] = {"size": [400, 160], "pivot": [0.5, 0], "shapes": [
        {"polygon": [[0, 164], [50, 40], [90, 20], [300, 20], [340, 40], [400, 164]], "radius": 10, "fill": "#ffffff"}]}
    s["lantern"] = {"size": [50, 70], "shapes": [
        {"line": [[25, 0], [25, 14]], "width": 4, "fill": LINE},
        {"circle": [25, 42, 30], "fill": "#ffcf5a", "opacity": 0.25},
        {"box": [12, 16, 26, 40], "radius": 6, "fill": "#ffcf5a", "outline": 5, "outlineColor": LINE},
        {"box": [8, 54, 34, 8], "fill": LINE}]}
    s["rail"] = {"size": [100, 40], "shapes": [
        {"box": [-2, -2, 104, 44], "fill": "#3b2c22"},
        {"box": [6, 8, 18, 24], "fill": "#7a5230"}, {"box": [40, 8, 18, 24], "fill": "#7a5230"},
        {"box": [74, 8, 18, 24], "fill": "#7a5230"},
        {"box": [-2, 0, 104, 8], "fill": "#aab2ba", "outline": 2, "outlineColor": LINE}]}
    s["minecart"] = {"size": [170, 120], "shapes": [
        {"polygon": [[6, 10], [164, 10], [146, 90], [24, 90]], "fill": "#6d747c", "outline": 7, "outlineColor": LINE},
        {"box": [30, 24, 110, 10], "fill": "#8e969e"},
        {"ellipse": [85, 12, 70, 12], "fill": "#2a2018"},
        {"circle": [46, 98, 18], "fill": "#3a3f45", "outline": 6, "outlineColor": LINE},
        {"circle": [124, 98, 18], "fill": "#3a3f45", "outline": 6, "outlineColor": LINE}]}
    s["timber"] = {"size": [200, 200], "pivot": [0.5, 0], "shapes": [
        {"box": [10, 24, 22, 180], "fill": "#a8722f", "outline": 5, "outlineColor": LINE},
        {"box": [168, 24, 22, 180], "fill": "#a8722f", "outline": 5, "outlineColor": LINE},
        {"box": [0, 4, 200, 26], "fill": "#c0843a", "outline": 5, "outlineColor": LINE}]}
    s["volcano"] = {"size": [400, 240], "pivot": [0.5, 0], "shapes": [
        {"polygon": [[0, 244], [150, 30], [250, 30], [400, 244]], "fill": "#ffffff"},
        {"ellipse": [200, 32, 50, 10], "fill": "#ff9a2a"},
        {"polygon": [[170, 34], [188, 34], [160, 120], [150, 110]], "fill": "#ff7a1a", "opacity": 0.85}]}
    s["pine"] = {"size": [120, 220], "pivot": [0.5, 0], "shapes": [
        {"box": [50, 170, 20, 54], "fill": "#6b4426", "outline": 5, "outlineColor": LINE},
        {"polygon": [[60, 4], [112, 110], [8, 110]], "fill": LINE},
        {"polygon": [[60, 60], [116, 180], [4, 180]], "fill": LINE},
        {"polygon": [[60, 4], [112, 110], [8, 110]], "fill": "#2f8f3a", "grow": -6},
        {"polygon": [[60, 60], [116, 180], [4, 180]], "fill": "#2f8f3a", "grow": -6}]}
    s["log_end"] = {"size": [100, 100], "shapes": [
        {"circle": [50, 50, 48], "fill": "#c98a4b", "outline": 6, "outlineColor": LINE},
        {"circle": [50, 50, 32], "fill": None, "outline": 3, "outlineColor": "#8a4f1c"},
        {"circle": [50, 50, 16], "fill": None, "outline": 3, "outlineColor": "#8a4f1c"}]}
    s["porthole"] = {"size": [200, 200], "shapes": [
        {"circle": [100, 100, 94], "fill": "#c3ccd5", "outline": 8, "outlineColor": LINE},
        {"circle": [100, 100, 66], "fill": "#0b1230", "outline": 6, "outlineColor": LINE},
        {"circle": [80, 80, 4], "fill": "#ffffff"}, {"circle": [124, 110, 3], "fill": "#ffffff"},
        {"circle": [104, 70, 2], "fill": "#ffffff"},
        {"ellipse": [76, 70, 22, 10], "fill": "#ffffff", "opacity": 0.25, "rotate": 30}]}
    s["pipe"] = {"size": [100, 40], "shapes": [
        {"box": [-2, 4, 104, 32], "fill": "#7d8a96", "outline": 5, "outlineColor": LINE},
        {"box": [-2, 10, 104, 6], "fill": "#c3ccd5"}]}
    s["antenna"] = {"size": [80, 200], "pivot": [0.5, 0], "shapes": [
        {"line": [[40, 200], [40, 40]], "width": 8, "fill": LINE},
        {"arc": [40, 40, 30, 200, 340], "width": 6, "fill": LINE},
        {"circle": [40, 20, 10], "fill": "#e23b3b", "outline": 4, "outlineColor": LINE}]}
    s["ember"] = {"size": [40, 40], "shapes": [
        {"circle": [20, 20, 18], "fill": "#ff7a1a", "opacity": 0.35}, {"circle": [20, 20, 8], "fill": "#ffd86b"}]}
    s.update(pictures())
    return {"colors": {"line": "#1c2530"}, "sprites": s}
