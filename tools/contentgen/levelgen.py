#!/usr/bin/env python3
"""Writes the levels: content/prefabs/Levels/LevelBase.json, the shared skeleton (the
Level component, sky, floor, end walls and the empty groups every level fills), and
Level0..8.json, variants of it that carry only what differs; and the levels' sprites,
content/sprites/levels.json (skies, bodies, scenery, the prop slot, the level pictures).

Every level is built whole here on a copy of the base and written as the variant that
loads to that tree (common.variant). The doll starts on a deck or a height at the left
and is thrown to the right: a full-power launch on foot flies about 60 units on the
flat (gravity 20, launch speed near 35), further from a height. Solid pieces carry the
ground marker and are dressed by what they are; built-in hazards are copies of the
hazard templates (content/prefabs/Hazards, Props) placed in the level's "Hazards"
group, and only once those templates exist.
Run from anywhere: python3 tools/contentgen/levelgen.py
"""
import copy
import json
import math
import os
import random

from common import (ROOT, LINE, box, decor, kicker, peg, placed, polygon, prefab_exists, r3, slot, sprite_node, variant,
                    write_prefab, write_sprites)
import levelsprites

BASE = "Levels/LevelBase"
EARTH = "#94592f"


def catalogue_levels():
    """The catalogue's level table (content/catalogue/levels.json), the one place missions,
    prices and names are kept: the catalogue writes them into the level templates when it
    loads them, and the generated files carry the same values."""
    with open(os.path.join(ROOT, "content", "catalogue", "levels.json"), encoding="utf-8") as f:
        rows = json.load(f)
    return {r["levelID"]: r for r in rows}


LEVELS = catalogue_levels()
MISSIONS = {lid: tuple(r["specialUnlock"][k] for k in ("missionType", "amount", "requireTime", "unlockType", "unlockSID"))
            for lid, r in LEVELS.items()}
PRICES = {lid: r["price"] for lid, r in LEVELS.items()}
NAMES = {lid: r["levelName"] for lid, r in LEVELS.items()}


def look(sprite, w, h, shape, color="#ffffff", upright=False):
    d = {"sprite": sprite, "size": [w, h], "color": color, "shape": shape}
    if upright:
        d["upright"] = True
    return d


# The scattered obstacles by theme: three groups (three pieces about 2.2 across, three
# about 1.6, two about 3), each dressed as something of the level's world.
THEMES = {
    "yard": (look("crate", 2.1, 2.1, "box"), look("obst_tyre", 1.7, 1.7, "circle"), look("crate", 2.9, 2.9, "box")),
    "lanterns": (look("obst_lantern", 1.7, 2.1, "circle", "#ff5a4a", True),
                 look("obst_lantern", 1.3, 1.6, "circle", "#ffb23d", True),
                 look("obst_lantern", 2.3, 2.9, "circle", "#ffd84a", True)),
    "night_lanterns": (look("obst_lantern", 1.7, 2.1, "circle", "#ff4f6d", True),
                       look("obst_lantern", 1.3, 1.6, "circle", "#7fe3ff", True),
                       look("obst_lantern", 2.3, 2.9, "circle", "#ffd84a", True)),
    "girders": (look("obst_girder", 4.6, 0.8, "box"), look("obst_block", 1.5, 1.5, "box"),
                look("obst_girder", 6.4, 0.95, "box")),
    "boulders": (look("obst_rock", 2.3, 2.0, "hexagon", "#c8683a"), look("obst_rock", 1.6, 1.45, "hexagon", "#a8502a"),
                 look("obst_rock", 3.2, 2.8, "hexagon", "#d98a50")),
    "timbers": (look("obst_log", 4.2, 0.95, "box"), look("obst_log", 2.8, 0.8, "box"), look("obst_log", 5.6, 1.15, "box")),
    "crystals": (look("obst_crystal", 1.8, 2.3, "diamond", "#5ad8ff"), look("obst_crystal", 1.3, 1.7, "diamond", "#c77dff"),
                 look("obst_crystal", 2.4, 3.1, "diamond", "#7dffb0")),
    "magma": (look("obst_magma", 2.3, 2.0, "hexagon"), look("obst_magma", 1.6, 1.45, "hexagon"),
              look("obst_magma", 3.2, 2.8, "hexagon")),
    "space_debris": (look("obst_panel", 3.2, 1.2, "box"), look("obst_plate", 1.6, 1.6, "hexagon"),
                     look("obst_panel", 4.4, 1.6, "box")),
}


# ---------------- the base ----------------

def skies(sprite):
    # The sky twice, one shifted: a single huge quad shows pin-holes along its diagonal.
    # Wide and tall enough for the farthest the camera pulls back at either end.
    return [decor("Sky", sprite, 40, 12, 400 / 0.64, 150 / 2.56, order=-50),
            decor("Sky2", sprite, 47, 12, 410 / 0.64, 150 / 2.56, order=-50)]


def base():
    return {
        "name": "LevelBase",
        "components": [{"type": "Level", "levelID": 0, "price": 0, "levelName": "",
                        "noVehicleSpawn": [-44, 1.62, 0], "vehicleSpawn": [-48, 2.5, 0],
                        "xBound": [10, 120], "yBound": [-2, 14],
                        "specialUnlock": {"missionType": 0, "amount": 0, "requireTime": 1, "unlockType": 0,
                                          "unlockSID": 0}}],
        "children": [
            {"name": "Scenery", "children": skies("sky") + [
                decor("Under", "square", 40, -56, 400, 80, "#7b4a29", -1)]},
            {"name": "Geometry", "children": [
                box("Floor", 40, -11, 210, 10),
                box("WallLeft", -66, 34, 4, 86, look="bricks"),
                box("WallRight", 146, 34, 4, 86, look="bricks"),
            ]},
            {"name": "Hazards", "children": []},
            {"name": "PropSlots", "children": []},
        ],
    }


def child(node, name):
    for c in node.get("children", []):
        if c.get("name") == name:
            return c
    raise KeyError(name)


class Level:
    """A whole level being built on a copy of the base."""

    def __init__(self, lid):
        self.tree = copy.deepcopy(base())
        self.id = lid
        self.tree["name"] = "Level%d" % lid
        comp = self.tree["components"][0]
        mt, amount, times, ut, sid = MISSIONS[lid]
        comp.update({"levelID": lid, "price": PRICES[lid], "levelName": NAMES[lid],
                     "specialUnlock": {"missionType": mt, "amount": amount, "requireTime": times, "unlockType": ut,
                                       "unlockSID": sid}})
        self.comp = comp
        self.scenery = child(self.tree, "Scenery")["children"]
        self.geometry = child(self.tree, "Geometry")["children"]
        self.hazards = child(self.tree, "Hazards")["children"]
        self.slots = child(self.tree, "PropSlots")["children"]
        self.rng = random.Random(lid * 31 + 7)

    def spawns(self, foot, vehicle):
        self.comp["noVehicleSpawn"] = [foot[0], foot[1], 0]
        self.comp["vehicleSpawn"] = [vehicle[0], vehicle[1], 0]

    def bounds(self, xb, yb):
        self.comp["xBound"] = list(xb)
        self.comp["yBound"] = list(yb)

    def obstacles(self, *looks):
        """The looks of the scene's three scattered obstacle groups on this level (THEMES)."""
        self.comp["obstacleLooks"] = [dict(l) for l in looks]

    def sky(self, sprite):
        self.scenery[0] = skies(sprite)[0]
        self.scenery[1] = skies(sprite)[1]

    def under(self, color, top=-16):
        """The earth below the floor, for when the camera pulls back: its top at `top`."""
        for n in self.scenery:
            if n["name"] == "Under":
                n["components"][0]["color"] = color
                n["position"] = [40, r3(top - 40)]

    def walls(self, look, color=None):
        self.replace("WallLeft", box("WallLeft", -66, 34, 4, 86, look=look, color=color))
        self.replace("WallRight", box("WallRight", 146, 34, 4, 86, look=look, color=color))

    def stars(self, y0, y1, x0=-120, x1=200):
        """A starfield in tiles of 32 x 16 units (one stretched sprite would blow the stars up)."""
        k = 0
        y = y0
        while y < y1:
            x = x0
            while x < x1:
                self.add(decor("Stars%d" % k, "stars", x + 16, y + 8, 8, 8, order=-48, rot=180 * (k % 2)))
                x += 32
                k += 1
            y += 16

    def piece(self, node):
        self.geometry.append(node)
        return node

    def replace(self, name, node):
        for i, n in enumerate(self.geometry):
            if n["name"] == name:
                self.geometry[i] = node
                return node
        raise KeyError(name)

    def hazard(self, prefab, name, x, y, rot=0, scale=None):
        """A built-in hazard, once its template exists (the props issue writes them)."""
        if not prefab_exists(prefab):
            return False
        self.hazards.append(placed(prefab, name, x, y, rot, scale))
        return True

    def slot(self, x, y):
        name = "PropSlot%d" % (len(self.slots) + 1)
        self.slots.append(slot(name, x, y, "PropSlots/" + name))

    def add(self, *nodes):
        self.scenery.extend(nodes)

    def scatter(self, prefix, sprite, x0, x1, y, step, size, color=None, order=-30, jitter=0.3, skip=()):
        """Scenery along a line: one every `step` units (jittered), `size` (w, h) varied a little."""
        x, i = x0, 0
        while x < x1:
            if not any(lo <= x <= hi for lo, hi in skip):
                k = self.rng.uniform(1 - jitter, 1 + jitter)
                self.add(decor("%s%d" % (prefix, i), sprite, x, y, size[0] * k, size[1] * k, color, order))
                i += 1
            x += step * self.rng.uniform(0.7, 1.3)

    def hills(self, prefix, sprite, color, y, width, height, order, x0=-75, x1=160):
        x, i = x0, 0
        while x < x1:
            w = self.rng.uniform(*width)
            self.add(decor("%s%d" % (prefix, i), sprite, x + w / 2, y, w / 4, self.rng.uniform(*height) / 1.6,
                           color, order))
            x += w * 0.75
            i += 1

    def write(self, b):
        write_prefab("Levels/Level%d" % self.id, variant(BASE, b, self.tree))


def deck(x0, x1, top, look="ground", bottom=-6):
    """A solid block standing on the floor from x0 to x1 with its top at `top`."""
    return box("Deck", (x0 + x1) / 2, (top + bottom) / 2, x1 - x0, top - bottom, look=look)


def runway(name, x0, top, x1, color, strip, bottom=-6, pieces=8):
    """A slope from a deck's edge (x0, top) down to the floor at x1 that bends in and out
    smoothly (a cosine, in convex pieces), so a vehicle rolls off the deck without a drop
    and meets no kink at either end (a sharp one breaks a wheel at speed). Returns the pieces."""
    out = []
    def y(x):
        u = (x - x0) / (x1 - x0)
        return bottom + (top - bottom) * (1 + math.cos(math.pi * u)) / 2
    for i in range(pieces):
        xa, xb = x0 + (x1 - x0) * i / pieces, x0 + (x1 - x0) * (i + 1) / pieces
        pts = [(xa, y(xa)), (xa, bottom - 0.4), (xb, bottom - 0.4), (xb, y(xb))]
        out.append(polygon("%s%d" % (name, i), pts, color, strips=[(strip, 0, 3, 0.4)]))
    return out


def clouds(lv, spots, sprite="cloud", color=None, order=-40):
    for i, (x, y, w) in enumerate(spots):
        lv.add(decor("Cloud%d" % (i + 1), sprite, x, y, w / 3, w / 3, color, order))


# ---------------- the nine levels ----------------

# Every level's obstacles float above the vehicles' way (its floor plus about 7): strewn in
# it they stopped the rides dead at random, a launch one seed and not the next.


def level0():
    """Training Yard: grass, a launch tower, a ramp, a post, a beam, bumpers, the wall at
    x = 58 and past it crates, a hill, barrels and a step. The tower is tall enough that a
    strong launch on foot clears the wall and reaches the second half."""
    lv = Level(0)
    lv.obstacles(*THEMES["yard"])
    lv.spawns((-44, 17.62), (-57, 18.5))
    lv.bounds((10, 120), (1.5, 15))
    lv.add(decor("Sun", "sun", -20, 24, 5, 5, order=-45))
    clouds(lv, [(-40, 18, 7), (2, 21, 9), (34, 16, 6), (62, 23, 10), (92, 17, 7), (118, 22, 8), (140, 15, 6)])
    lv.hills("HillFar", "hill_far", "#b3dcc0", -6.6, (14, 24), (2.0, 3.2), -34)
    lv.hills("HillNear", "hill_far", "#8fcd7e", -6.6, (10, 18), (1.1, 2.0), -32, x0=-68)
    for i, x in enumerate([-58, -30, -22, 9, 30, 51, 66, 90, 121, 137]):
        h = lv.rng.uniform(2.2, 3.4)
        lv.add(decor("Tree%d" % i, "tree", x, -6.2, h * 0.6, h * 0.5, order=-30))
    lv.scatter("Tuft", "grass_tuft", -63, 143, -6.05, 3.5, (0.7, 0.6), order=3,
               skip=[(-54, 9), (19, 21), (70, 78), (83, 117), (122, 134)])
    lv.scatter("Flower", "flower", -60, 140, -6.05, 9, (0.5, 0.5), order=-1, skip=[(-54, 9), (19, 21)])
    for i in range(90):
        lv.add(decor("Pebble%d" % i, "pebble", lv.rng.uniform(-63, 143), lv.rng.uniform(-11.5, -7.1),
                     lv.rng.uniform(0.5, 0.9), lv.rng.uniform(0.35, 0.6), order=2))
    # The launch tower: a mound of earth, the deck on top.
    lv.piece(box("Tower", -46, 4.5, 12, 21))
    lv.piece(box("Deck", -50, 15.4, 24, 1.2, look="plank"))
    # The way down from the tower: a slope a vehicle rolls onto without a drop, ending in a
    # ledge it jumps off; the striped post beyond, a beam and pegs in the flight.
    lv.piece(box("Bridge", -32, 15.4, 12, 1.2, look="plank"))
    for k in kicker("Kicker", -26, 16, 7, 24, "#c98a4b"):
        lv.piece(k)
    for i, x in enumerate([-35, -28, -22]):
        lv.add(decor("BridgeLeg%d" % i, "square", x, 4.6, 0.5, 21, "#8a5a2b", -6))
    lv.piece(box("Post", 20, -2.5, 1.4, 7, look="hazard"))
    lv.piece(box("Beam", 24, 13, 12, 1.2, rot=-8, look="girder"))
    lv.piece(peg("Peg1", 34, 1, 1.2, "#f2c230"))
    lv.piece(peg("Peg3", 47, 6, 1.4, "#3d8bfd"))
    # A springboard before the wall gives a low tumble a second wind.
    lv.piece(box("Spring", 38, -5.6, 8, 0.8, look="hazard", bounce=0.85, friction=0.4))
    lv.piece(box("Wall", 58, -2.5, 3, 7, look="bricks"))
    lv.piece(box("Ledge", 54, 0.4, 5, 0.8, rot=14, look="plank"))
    lv.piece(box("Block1", 72, -4.5, 3, 3, rot=6, look="crate"))
    lv.piece(box("Block2", 75.5, -4.5, 3, 3, look="crate"))
    lv.piece(box("Block3", 73.8, -1.5, 3, 3, rot=-4, look="crate"))
    lv.piece(polygon("Hill", [(84, -6), (100, -1), (116, -6)], EARTH,
                     strips=[("grass_strip", 0, 1, 0.6), ("grass_strip", 1, 2, 0.6)]))
    lv.piece(box("Spike", 108, -3.6, 0.8, 4, rot=35, look="hazard"))
    lv.piece(box("Step", 128, -4.5, 10, 3))
    lv.hazard("Hazards/Bumper", "Bumper1", 40, 7, scale=1.3)
    lv.hazard("Hazards/Bumper", "Bumper2", -4, 10, scale=1.3)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel1", 26, -5.1, scale=1.2)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel2", 63, -5.1, scale=1.2)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel3", 80, -5.1, scale=1.2)
    # Where launches go (simulate --balance --reach-map): on the bridge the vehicles cross,
    # on a girder shelf on a scaffold mast past the kicker, where the rides off it fly, and
    # on the grass short of the post, where they come down.
    lv.slot(-33, 18.2)
    sx, sy = -14, 19
    lv.piece(box("Shelf", sx, sy - 1.8, 3.4, 0.6, look="girder"))
    lv.add(decor("ShelfMast", "square", sx, (sy - 2.1 - 6) / 2, 0.5, sy - 2.1 + 6, "#7a6a58", -6))
    lv.slot(sx, sy)
    lv.slot(12, -4)
    return lv


STEPS, STEP_W = 14, 3.4


def stair_top(x):
    """The tread height of the Stairway's steps at x (the terrace above x = -34)."""
    if x < -34:
        return 24
    k = min(STEPS - 1, int((x + 34) // STEP_W))
    return 22 - 2 * k


def level1():
    """Stairway: a long flight of stone steps from a terrace at the top down to a square
    with a fountain; bumpers on the steps, a piston over the bottom, barrels below."""
    lv = Level(1)
    lv.obstacles(*THEMES["lanterns"])
    lv.sky("sky_evening")
    lv.under("#5e6268")
    lv.replace("Floor", box("Floor", 40, -11, 210, 10, look="paving"))
    lv.walls("paving")
    lv.spawns((-44, 25.62), (-50, 26.5))
    lv.bounds((-20, 60), (16, 30))
    lv.add(decor("Sun", "sun", 100, 16, 5, 5, "#ffc48a", -45))
    clouds(lv, [(-30, 34, 8), (20, 38, 10), (70, 33, 7), (120, 36, 9)], color="#ffd9c4")
    lv.hills("City", "skyline", "#8a7fb8", -6.5, (18, 26), (5, 9), -34)
    lv.hills("Hill", "hill_far", "#6e76a8", -6.6, (14, 22), (1.5, 2.6), -32)
    # The terrace and the steps: each step a stone block from the floor to its tread.
    lv.piece(box("Terrace", -50, 9, 32, 30, look="paving"))
    # A kerb of a kicker at the terrace's edge: a fast vehicle clears the first steps.
    for k in kicker("Lip", -40, 24, 5, 18, "#d9c7a2", strip="paving_top", bottom=22.8):
        lv.piece(k)
    top, x = 24, -34
    for i in range(STEPS):
        top -= 2
        lv.piece(box("Step%d" % i, x + STEP_W / 2, (top - 6) / 2, STEP_W, top + 6, look="paving"))
        x += STEP_W
    # At the foot: a square, a fountain basin and a low wall at the far end.
    lv.piece(box("Basin", 88, -5, 10, 2, look="paving"))
    lv.piece(box("Balustrade", 130, -3.5, 2, 5, look="paving"))
    for i, x in enumerate([-31, -19.5, -5.5, 8.5]):
        lv.add(decor("Lamp%d" % i, "lantern", x, stair_top(x) + 2.6, 1.2, 1.2, order=-5))
    for i, x in enumerate([70, 100, 112, 140]):
        lv.add(decor("Tree%d" % i, "tree", x, -6.2, 1.8, 1.6, order=-30))
    lv.hazard("Hazards/Bumper", "Bumper1", -26, stair_top(-26) + 3.5)
    lv.hazard("Hazards/Bumper", "Bumper2", 2, stair_top(2) + 3)
    if lv.hazard("Hazards/Piston", "Piston", 40, -0.5):
        lv.add(decor("Chain", "square", 40, 14, 0.15, 29, LINE, -3))
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel1", -8.5, stair_top(-8.5) + 0.9, scale=1.2)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel2", 20, -5.1, scale=1.2)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel3", 30, -5.1, scale=1.2)
    lv.hazard("Hazards/Saw", "Saw", 50, -3.5, scale=1.6)
    # Where launches go: on the terrace before its kerb, where every ride sets off and a weak
    # launch on foot lands; on stone plinths over the upper steps, up where the flights off
    # the kerb pass.
    lv.slot(-41, 25.5)
    x, h = -31, 3
    lv.piece(box("Plinth1", x, stair_top(x) + h / 2, 2.4, h, look="paving"))
    lv.slot(x, stair_top(x) + h + 2)
    x, h = -22.5, 4
    lv.piece(box("Plinth2", x, stair_top(x) + h / 2, 2.4, h, look="paving"))
    lv.slot(x, stair_top(x) + h + 2)
    return lv


def level2():
    """Construction Site: a scaffold to start from, girders at angles, a beam hanging from
    the crane, a pit with striped edges, concrete blocks and TNT, a piston."""
    lv = Level(2)
    lv.obstacles(*THEMES["girders"])
    lv.sky("sky_builder")
    lv.under("#6f6a62")
    lv.replace("Floor", box("Floor", 40, -11, 210, 10, look="concrete"))
    lv.walls("concrete")
    carve_floor(lv, [(52, 68)], "concrete")
    lv.spawns((-44, 10.12), (-30, -3.5))
    lv.bounds((0, 110), (2, 16))
    lv.add(decor("Crane", "crane", 20, -6, 4.5, 5.5, order=-35))
    lv.add(decor("Crane2", "crane", 110, -6, 3.2, 3.8, "#e8d9b0", -36))
    lv.add(decor("PitBack", "square", 60, -10, 16, 8, "#5a554e", -3))
    lv.hills("City", "skyline", "#c9b48f", -6.5, (18, 28), (4, 8), -38)
    clouds(lv, [(-30, 20, 7), (40, 24, 9), (100, 21, 8)], color="#fff1dc")
    # The scaffold: a deck of planks on yellow legs.
    lv.piece(box("Scaffold", -46, 8, 16, 1, look="plank"))
    for i, x in enumerate([-53, -39]):
        lv.piece(box("Leg%d" % i, x, 1, 1, 13, look="hazard"))
    lv.add(*[decor("Brace%d" % i, "square", -46, -4 + 4 * i, 14, 0.3, LINE, -2, rot=(20 if i % 2 else -20))
             for i in range(3)])
    # A girder ramp from the ground: vehicles leave it flying over the first TNT.
    for k in kicker("GirderRamp", -22, -6, 10, 22, "#e0452f", strip="girder", bottom=-6.5):
        lv.piece(k)
    lv.piece(box("HangingBeam", 18, 9, 12, 1.2, rot=-4, look="girder"))
    lv.add(decor("Cable1", "square", 14, 13.5, 0.12, 8, LINE, -3), decor("Cable2", "square", 22, 13.2, 0.12, 8, LINE, -3))
    lv.piece(box("Block1", 34, -4, 6, 4, look="concrete"))
    lv.piece(box("Block2", 36, -0.5, 4, 3, rot=8, look="concrete"))
    # The pit: the floor has a gap with striped kerbs; its bottom is the floor of the base below.
    lv.piece(box("PitFloor", 60, -14, 16, 2, look="concrete"))
    lv.piece(box("KerbL", 51, -5.5, 2, 1, look="hazard"))
    lv.piece(box("KerbR", 69, -5.5, 2, 1, look="hazard"))
    lv.piece(box("GirderStack1", 86, -5.4, 10, 1.2, look="girder"))
    lv.piece(box("GirderStack2", 86, -4.2, 8, 1.2, look="girder"))
    lv.piece(box("Tower", 118, 0, 4, 12, look="girder"))
    lv.piece(box("Pallets", 132, -5, 8, 2, look="planks"))
    lv.hazard("Hazards/TNT", "TNT1", 58, -12.4)
    lv.hazard("Hazards/TNT", "TNT2", 62, -12.4)
    lv.hazard("Hazards/TNT", "TNT3", 28, -5.28, scale=1.2)
    lv.hazard("Hazards/TNT", "TNT4", 28, -3.84, scale=1.2)
    lv.hazard("Hazards/TNT", "TNT5", 2, -5.28, scale=1.2)
    lv.hazard("Hazards/Piston", "Piston", 18, 7.6)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel", 44, -5.1, scale=1.2)
    lv.hazard("Hazards/Bumper", "Bumper", -6, 8, scale=1.3)
    # Over the foot of the girder ramp and short of the TNT, where its rides come down (a slot
    # before the ramp, where they set off slow, stopped them dead).
    lv.slot(-9, -4)
    lv.slot(-3, -4)
    lv.slot(5, -4)
    return lv


def carve_floor(lv, gaps, look, top=-6, thick=10, color=None):
    """Replaces the base's floor by pieces between the gaps (x ranges)."""
    xs = [-66] + [v for g in gaps for v in g] + [146]
    first = True
    for i in range(0, len(xs), 2):
        x0, x1 = xs[i], xs[i + 1]
        node = box("Floor" if first else "Floor%d" % (i // 2), (x0 + x1) / 2, top - thick / 2, x1 - x0, thick, look=look,
                   color=color)
        if first:
            lv.replace("Floor", node)
            first = False
        else:
            lv.piece(node)


def level3():
    """Canyon Drop: a cliff top to start from, a deep canyon with rock pillars and a dry
    river bed, the far mesa to climb; barrels and TNT at the bottom, bumpers on ledges."""
    lv = Level(3)
    lv.obstacles(*THEMES["boulders"])
    lv.sky("sky_desert")
    lv.under("#8d3b1d")
    lv.replace("Floor", box("Floor", 40, -41, 210, 10, look="sand"))
    lv.walls("sand")
    lv.under("#8d3b1d", -46)
    lv.spawns((-44, 20.62), (-50, 21.5))
    lv.bounds((-10, 90), (-20, 10))
    lv.add(decor("Sun", "sun", 110, 26, 6, 6, "#fff1b0", -45))
    lv.hills("Mesa", "mesa", "#e9a46a", -36, (18, 30), (8, 14), -36)
    lv.hills("MesaNear", "mesa", "#d2824a", -36, (14, 22), (5, 9), -34)
    clouds(lv, [(-20, 30, 6), (60, 34, 8), (130, 30, 7)], color="#fff4e0")
    # The cliff and the far mesa, with rock strata.
    lv.piece(box("Cliff", -41, -9, 46, 56, look="sand"))
    lv.piece(box("Mesa", 120, -18, 48, 36, look="sand"))
    lv.piece(polygon("MesaFoot", [(84, -36), (96, -36), (96, -2)], "#c4622d", strips=[("sand_top", 0, 2, 0.5)]))
    # In the canyon: pillars, a leaning slab and boulders.
    lv.piece(box("Pillar1", 20, -26, 5, 20, look="sand"))
    lv.piece(box("Pillar2", 52, -29, 6, 14, look="sand"))
    lv.piece(box("Slab", 36, -20, 10, 1.2, rot=-14, look="stone"))
    lv.piece(peg("Boulder1", 4, -34, 2, "#b4532a", bounce=0.2))
    lv.piece(peg("Boulder2", 70, -34.5, 1.5, "#b4532a", bounce=0.2))
    for i, x in enumerate([-58, -30, 104, 134]):
        lv.add(decor("Cactus%d" % i, "cactus", x, (19 if x < 0 else 0), 1.2, 1.9, order=-5))
    for i, x in enumerate([10, 44, 80]):
        lv.add(decor("CactusLow%d" % i, "cactus", x, -36, 1, 1.55, order=-5))
    lv.hazard("Hazards/Bumper", "Bumper1", 20, -8)
    lv.hazard("Hazards/Bumper", "Bumper2", 52, -19)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel1", 30, -35.1, scale=1.2)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel0", 40, -35.1, scale=1.2)
    lv.hazard("Hazards/Bumper", "Bumper0", -6, -4, scale=1.3)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel2", 62, -35.25)
    lv.hazard("Hazards/TNT", "TNT", 78, -35.4)
    # On the cliff before its edge, and on the first pillar below.
    lv.slot(-31, 21)
    lv.slot(-21, 21)
    lv.slot(14, -34)
    return lv


def level4():
    """Saw Mill: a log pile to start from, a plank floor, saws along the line, a conveyor
    bed and stacked logs, pines behind."""
    lv = Level(4)
    lv.obstacles(*THEMES["timbers"])
    lv.sky("sky_forest")
    lv.under("#6b4426")
    lv.replace("Floor", box("Floor", 40, -11, 210, 10, look="planks"))
    lv.walls("planks")
    lv.spawns((-44, 6.22), (-48, 7.1))
    lv.bounds((0, 110), (3, 12))
    lv.hills("Hill", "hill_far", "#9fcf9a", -6.6, (16, 26), (2, 3.4), -36)
    lv.scatter("Pine", "pine", -62, 144, -6.2, 6, (2.5, 2.5), order=-30)
    lv.scatter("PineFar", "pine", -60, 144, -6.4, 4, (1.8, 1.8), "#7fb58a", -33)
    clouds(lv, [(-30, 22, 7), (30, 25, 9), (90, 21, 7), (135, 24, 6)])
    # The log pile deck: logs seen end-on, a plank top.
    lv.piece(box("Deck", -46, -1, 16, 10, look="planks"))
    lv.piece(box("DeckTop", -46, 4.2, 17, 0.8, look="plank"))
    for k in runway("Runway", -37.5, 4.6, -6, "#c98a4b", "plank", pieces=10):
        lv.piece(k)
    for i, (x, y) in enumerate([(-52, -4.2), (-48, -4.2), (-44, -4.2), (-40, -4.2), (-50, -0.6), (-46, -0.6),
                                (-42, -0.6), (-48, 2.8)]):
        lv.add(decor("LogEnd%d" % i, "log_end", x, y, 1.9, 1.9, order=3))
    # The saw line: a conveyor bed with saws standing in it, a shed roof over it.
    lv.piece(box("Bed", 30, -5, 40, 2, look="girder"))
    lv.piece(box("ShedRoof", 30, 14, 44, 1, rot=0, look="planks"))
    # The shed's posts stand behind the line (as pieces they were walls that stopped every
    # vehicle dead at the bed); a kicker lifts wheels onto the bed.
    for i, x in enumerate([10, 50]):
        lv.add(decor("ShedPost%d" % i, "planks", x, 4, 1, 19, "#8a5a32", -6))
    for k in kicker("BedRamp", 3, -6, 7, 28, "#c98a4b", bottom=-6.4):
        lv.piece(k)
    lv.piece(box("LogStack1", 82, -4.5, 8, 3, look="planks"))
    lv.piece(box("LogStack2", 82, -1.5, 5, 3, look="planks"))
    for i, (x, y) in enumerate([(79, -4.5), (82, -4.5), (85, -4.5), (80.5, -1.5), (83.5, -1.5)]):
        lv.add(decor("StackEnd%d" % i, "log_end", x, y, 2.8, 2.8, order=3))
    lv.piece(polygon("Chute", [(100, -6), (120, -6), (120, 2)], "#c98a4b", strips=[("plank", 2, 0, 0.45)]))
    # The first saw hangs over the runway's foot: a vehicle drives under it, its rider
    # ducks or not.
    if lv.hazard("Hazards/Saw", "Saw0", 4, 1.0, scale=1.6):
        lv.add(decor("Saw0Hanger", "square", 4, 7.8, 0.4, 13.4, LINE, -1))
    lv.hazard("Hazards/Saw", "Saw1", 18, -2.5, scale=2)
    lv.hazard("Hazards/Saw", "Saw2", 30, -2.5, scale=2)
    lv.hazard("Hazards/Saw", "Saw3", 42, -2.5, scale=2)
    if lv.hazard("Hazards/Saw", "SawHigh", 30, 10.5, scale=1.6):
        lv.add(decor("SawHanger", "square", 30, 12.6, 0.5, 2.4, LINE, -1))
    lv.hazard("Hazards/Saw", "SawLone", 62, -2.8, scale=1.8)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel", 54, -5.1, scale=1.2)
    # At the log pile's edge, at the runway's foot and before the ramp onto the saw bed.
    lv.slot(-40, 7.2)
    lv.slot(-5, -4)
    lv.slot(0, -4)
    return lv


def level5():
    """Rooftops: night, a row of buildings with gaps down to the street, chimneys, water
    tanks and vents on the roofs; jump from roof to roof."""
    lv = Level(5)
    lv.obstacles(*THEMES["night_lanterns"])
    lv.sky("sky_night")
    lv.under("#1d2438")
    lv.replace("Floor", box("Floor", 40, -36, 210, 10, look="concrete"))
    lv.replace("WallLeft", box("WallLeft", -66, 22, 4, 110, look="facade"))
    lv.replace("WallRight", box("WallRight", 146, 22, 4, 110, look="facade"))
    lv.under("#1d2438", -31)
    lv.spawns((-44, 9.62), (-48, 10.5))
    lv.bounds((-10, 120), (10, 22))
    lv.stars(-10, 50)
    lv.add(decor("Moon", "moon", 100, 24, 3, 3, order=-45))
    lv.hills("Skyline", "skyline", "#2c3a66", -31, (20, 30), (10, 18), -36)
    lv.hills("SkylineNear", "skyline", "#3b4c80", -31, (16, 24), (7, 12), -34)
    roofs = [(-64, -24, 8), (-16, 14, 3), (24, 50, 6), (60, 92, 0), (102, 144, 4)]
    for i, (x0, x1, top) in enumerate(roofs):
        lv.piece(box("Building%d" % i, (x0 + x1) / 2, (top - 31) / 2, x1 - x0, top + 31, look="facade"))
    # A low kerb at the first roof's edge: the rides clear the gap and land among the second
    # roof's barrels (off the flat edge they came down short and rolled to a stop).
    for k in kicker("Lip", -28, 8, 4, 8, "#8a8f99", strip="paving_top", bottom=7.4):
        lv.piece(k)
    lv.piece(box("Chimney1", 2, 4.5, 1.6, 3, look="bricks"))
    lv.piece(box("Chimney2", 82, 1.5, 1.6, 3, look="bricks"))
    lv.piece(box("Billboard", 37, 9.5, 8, 3, look="metal"))
    lv.add(decor("Tank1", "water_tank", 26, 6, 2, 2, order=-4), decor("Tank2", "water_tank", 125, 4, 2, 2, order=-4))
    lv.add(decor("BillboardLeg1", "square", 34.5, 7, 0.3, 2, LINE, -1), decor("BillboardLeg2", "square", 39.5, 7, 0.3, 2, LINE, -1))
    lv.add(decor("Antenna", "antenna", 70, 0, 1, 2.6, order=-4))
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel1", 30, 6.9, scale=1.2)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel2", 8, 3.9, scale=1.2)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel3", -8, 3.9, scale=1.2)
    lv.hazard("Props/Prop2", "Vent", 44, 6)
    # Bumpers over the gaps, above the roofs: in a gap a doll could come to rest on one
    # and be bounced for ever between its walls.
    lv.hazard("Hazards/Bumper", "Bumper1", 19, 10, scale=1.3)
    lv.hazard("Hazards/Bumper", "Bumper2", 55, 11, scale=1.3)
    lv.hazard("Hazards/Bumper", "Bumper0", -20, 12, scale=1.3)
    # On the first roof and across the first gap.
    lv.slot(-36, 10)
    lv.slot(-27, 10)
    lv.slot(-14, 5)
    return lv


def level6():
    """Mine Shaft: a tunnel under a rock ceiling, rails with a minecart, timber props and
    lanterns, a shaft dropping down in the middle, TNT at its bottom."""
    lv = Level(6)
    lv.obstacles(*THEMES["crystals"])
    lv.sky("sky_cave")
    lv.under("#1a1512")
    lv.replace("Floor", box("Floor", 40, -36, 210, 10, look="coal"))
    lv.replace("WallLeft", box("WallLeft", -66, 22, 4, 110, look="coal"))
    lv.replace("WallRight", box("WallRight", 146, 22, 4, 110, look="coal"))
    lv.under("#2a2018", -31)
    lv.spawns((-44, -4.38), (-48, -3.5))
    lv.bounds((-20, 110), (3, 14))
    # The rock above the tunnel, the tunnel floor in two parts around the shaft.
    lv.piece(box("Ceiling", 40, 28, 210, 20, look="coal"))
    lv.piece(box("FloorLeft", -27, -18.5, 78, 25, look="coal"))
    lv.piece(box("FloorRight", 89, -18.5, 114, 25, look="coal"))
    for i in range(53):
        x = -64 + i * 4 + 2
        if 10 <= x <= 34:
            continue
        lv.add(sprite_node("Rail%d" % i, "rail", (x, -6.2), (4.05, 1.25), 3))
    for i, x in enumerate([-56, -30, -4, 38, 72, 98, 124]):
        lv.add(decor("Timber%d" % i, "timber", x, -6, 3, 12, order=-5))
        lv.add(decor("Lantern%d" % i, "lantern", x + 2, 16.4, 1.2, 1.2, order=-4))
    lv.add(decor("Back", "square", 40, 6, 210, 24, "#6e5240", -45))
    for i, x in enumerate([-56, -30, -4, 38, 72, 98, 124]):
        lv.add(decor("Glow%d" % i, "soft", x + 2, 12, 16, 12, "#ffcf5a40", -44))
    for i in range(30):
        lv.add(decor("Ore%d" % i, "pebble", lv.rng.uniform(-63, 143), lv.rng.uniform(-5, 17),
                     lv.rng.uniform(0.5, 1.1), lv.rng.uniform(0.35, 0.7), "#7d6450", -44))
    # The minecart stands on a siding behind the rails: a vehicle drives on past it.
    lv.add(sprite_node("CartLook", "minecart", (-14, -4.3), (2.7, 2.7), -6))
    lv.piece(box("Beam", 46, 9, 1.2, 18, look="planks"))
    # A ramp of planks before the shaft: a vehicle leaves it flying into the shaft.
    for k in kicker("Ramp", 3, -6, 7, 16, "#c98a4b", bottom=-6.4):
        lv.piece(k)
    lv.piece(box("OreHeap", 90, -5, 6, 2, look="coal"))
    lv.hazard("Hazards/TNT", "TNT1", 17, -30.28, scale=1.2)
    lv.hazard("Hazards/TNT", "TNT2", 21, -30.28, scale=1.2)
    lv.hazard("Hazards/TNT", "TNT3", 25, -30.28, scale=1.2)
    lv.hazard("Hazards/TNT", "TNT4", 21, -28.84, scale=1.2)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel1", 40, -5.1, scale=1.2)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel2", 60, -5.1, scale=1.2)
    lv.hazard("Hazards/Piston", "Piston", 30, 17)
    # Where launches go: at the foot of the ramp, where the rides arrive at speed, and in the
    # shaft they fly into: on a timber ledge on its far wall and on its floor past the TNT.
    lv.slot(-2, -4)
    lv.piece(box("Ledge", 30.3, -21.8, 3.4, 0.6, look="planks"))
    lv.slot(30.3, -20)
    lv.slot(29, -29.5)
    return lv


def level7():
    """Volcano: up a dark slope to the crater's rim, a lava lake beyond, a meteor shower
    over it, basalt steps and embers."""
    lv = Level(7)
    lv.obstacles(*THEMES["magma"])
    lv.sky("sky_volcano")
    lv.under("#2a1512")
    carve_floor(lv, [(44, 96)], "rock", color="#6a4a44")
    lv.walls("rock", "#4a3a3a")
    lv.spawns((-44, 1.62), (-48, 2.5))
    lv.bounds((10, 120), (7, 18))
    lv.add(decor("Volcano", "volcano", 60, -6, 15, 9, "#5a2a26", -36))
    lv.add(decor("VolcanoFar", "volcano", -20, -6, 10, 5, "#7a3a30", -38))
    for i in range(24):
        lv.add(decor("Ember%d" % i, "ember", lv.rng.uniform(-60, 140), lv.rng.uniform(-4, 30),
                     1, 1, order=-30))
    clouds(lv, [(-40, 26, 9), (20, 30, 11), (90, 28, 10), (140, 25, 8)], color="#5a4048")
    lv.piece(box("Deck", -46, -3, 16, 6, look="rock", color="#6a4a44"))
    for k in runway("Runway", -38, 0, -16, "#4a2a26", "rock_top"):
        lv.piece(k)
    # Up to the rim, bending in gently from the flat (a sharp kink breaks a wheel at speed).
    for k in kicker("Slope", -4, -6, 38.2, 17, "#4a2a26", strip="rock_top", bottom=-6.4):
        lv.piece(k)
    lv.piece(box("Rim", 38, -2.5, 8, 7, look="rock", color="#6a4a44"))
    # The lava lake fills a gap in the floor; basalt columns stand in it.
    lv.piece(box("Lava", 70, -13, 52, 8, look="lava", bounce=0.5, friction=0.2, dust=30))
    lv.piece(box("LakeBed", 70, -19, 54, 4, look="rock", color="#4a3a3a"))
    lv.add(decor("LavaGlow", "soft", 70, -8, 90, 10, "#ff7a1a70", -2))
    for i, (x, top) in enumerate([(56, -4), (72, -2), (88, -5)]):
        lv.piece(box("Basalt%d" % i, x, (top - 9) / 2, 3, top + 9, look="rock", color="#4a3a3a"))
    lv.piece(box("FarBank", 122, -4, 40, 4, look="rock", color="#6a4a44"))
    lv.hazard("Hazards/MeteorShower", "MeteorShower", 40, 34)
    lv.hazard("Hazards/MeteorShower", "MeteorShower2", 66, 34)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel1", 40, 1.9, scale=1.2)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel2", 118, -1.1, scale=1.2)
    lv.hazard("Hazards/Bumper", "Bumper", 12, 9, scale=1.3)
    # On the flat before the slope and halfway up it, where the rides climb to the rim.
    lv.slot(-13, -4)
    lv.slot(-6.5, -4)
    lv.slot(20, -0.9)
    return lv


def level8():
    """Space Station: metal decks under a starfield and a ringed planet, portholes and
    pipes, bumpers and vents everywhere to keep the doll afloat."""
    lv = Level(8)
    lv.obstacles(*THEMES["space_debris"])
    lv.sky("sky_space")
    lv.under("#20262e")
    lv.replace("Floor", box("Floor", 40, -11, 210, 10, look="hull"))
    lv.walls("hull")
    lv.spawns((-44, 5.62), (-48, 6.5))
    lv.bounds((-10, 120), (4, 22))
    lv.stars(-20, 60)
    lv.add(decor("Planet", "planet", 100, 22, 5, 5, order=-45))
    lv.add(decor("Hull", "square", 40, -3, 210, 6, "#3a4452", -40))
    for i in range(11):
        lv.add(decor("Porthole%d" % i, "porthole", -60 + i * 20, -2.5, 1.25, 1.25, order=-39))
        lv.add(sprite_node("Pipe%d" % i, "pipe", (-55 + i * 20, 0.8), (10.2, 1.5), -38))
    lv.piece(box("Deck", -46, -1, 16, 10, look="hull"))
    for k in runway("Runway", -38, 4, -8, "#717d8a", "metal_top"):
        lv.piece(k)
    lv.piece(box("Gantry", 10, 9, 14, 1, look="girder"))
    lv.piece(box("Platform", 62, 4, 10, 1, look="hull"))
    lv.piece(box("Dock", 120, -3, 20, 6, look="hull"))
    lv.piece(peg("Orb1", -10, 4, 1.3, "#3d8bfd", bounce=0.9))
    lv.piece(peg("Orb2", 30, 14, 1.1, "#e23b3b", bounce=0.9))
    lv.piece(peg("Orb3", 40, 0, 1.4, "#f2c230", bounce=0.9))
    lv.piece(peg("Orb4", 86, 8, 1.2, "#8b5cf6", bounce=0.9))
    lv.piece(box("Pad1", 20, -5.6, 8, 0.8, look="hazard", bounce=0.9, friction=0.3))
    lv.piece(box("Pad2", 96, -5.6, 8, 0.8, look="hazard", bounce=0.9, friction=0.3))
    lv.hazard("Hazards/Bumper", "Bumper1", 8, 14, scale=1.3)
    lv.hazard("Hazards/Bumper", "Bumper2", 52, 10, scale=1.3)
    lv.hazard("Hazards/Bumper", "Bumper3", -14, 10, scale=1.3)
    lv.hazard("Props/Prop2", "Vent1", -4, -6)
    lv.hazard("Props/Prop2", "Vent2", 12, -6)
    lv.hazard("Props/Prop2", "Vent3", 34, -6)
    lv.hazard("Hazards/ExplosiveBarrel", "Barrel", 26, -5.1, scale=1.2)
    # On the floor below the runway, where the vehicles and the pads are.
    lv.slot(-12, -4)
    lv.slot(4, -4)
    lv.slot(26, -4)
    return lv


LEVELS = [level0, level1, level2, level3, level4, level5, level6, level7, level8]


def main():
    write_sprites("levels", levelsprites.sprites())
    b = base()
    write_prefab(BASE, b)
    for make in LEVELS:
        make().write(b)


if __name__ == "__main__":
    main()
