#!/usr/bin/env python3
"""Writes the first level, content/prefabs/Levels/Level0.json ("Training Yard").

The doll starts on a launch deck at the left; a full-power launch on foot flies about
60 units (gravity 20, launch speed near 35). The yard puts things in that flight: a
ramp, a post, a ceiling beam, pegs, a wall, a block stack and a hill, with walls at both
ends so nothing leaves the level. Solid pieces are dressed by what they are (earth with a grass top, bricks, crates,
hazard stripes, a girder, planks; sprites in content/sprites/level.json) over a dark rim,
polygon slopes as meshes; every solid piece carries the ground marker.
Run from anywhere: python3 tools/contentgen/levelgen.py
"""
import math
import random

from common import LINE, r3, sprite_node, write_prefab

EARTH = "#94592f"
PROP_SLOT_LAYER = 10


def sprite(name, sprite_name, pos, scale, order, color=None, rot=0):
    return sprite_node(name, sprite_name, pos, scale, order, color=color, rotation=rot)


def tiles(w, h, sprite_name, order=2):
    """Square tiles of one sprite laid along the long side of a unit box scaled (w, h)."""
    out = []
    if w >= h:
        n = max(1, round(w / h))
        for i in range(n):
            out.append(sprite("Tile%d" % i, sprite_name, ((i + 0.5) / n - 0.5, 0), (1.01 / n, 1), order))
    else:
        n = max(1, round(h / w))
        for i in range(n):
            out.append(sprite("Tile%d" % i, sprite_name, (0, (i + 0.5) / n - 0.5), (1, 1.01 / n), order))
    return out


def grass_top(w, h, thick=0.7):
    """A grass band along the top of a unit box scaled (w, h); the rim outlines it above."""
    # In short pieces: one sprite stretched across the whole floor draws with seams.
    n = max(1, round(w / 4))
    return [sprite("Grass%d" % i, "grass_strip", ((i + 0.5) / n - 0.5, 0.5 - thick / (2 * h)),
                   (1.02 / n, thick / (0.4 * h)), 2) for i in range(n)]


def box(name, cx, cy, w, h, rot=0, bounce=0.05, friction=0.8, dust=65, look="ground"):
    """A static box: collider, the ground marker, its look (earth with grass, crates,
    bricks, hazard stripes, girders or planks) and a dark rim behind it."""
    body = {"ground": ("earth", None), "wood": ("square", "#d8893a")}.get(look, ("square", LINE))
    node = {"name": name, "position": [r3(cx), r3(cy)], "scale": [r3(w), r3(h)],
            "components": [
                {"type": "BoxCollider", "size": [1, 1], "material": {"friction": friction, "bounciness": bounce}},
                {"type": "Ground", "minForceToParticle": dust},
            ],
            # The look sits on children: the level tints sprites on ground objects themselves.
            "children": [sprite("Body", body[0], (0, 0), (1, 1), 1, body[1]),
                         {"name": "Rim", "scale": [r3(1 + 0.16 / w), r3(1 + 0.16 / h)],
                          "components": [{"type": "SpriteRenderer", "sprite": "square", "color": LINE,
                                          "sortingOrder": 0}]}]}
    if look == "ground":
        # Earth in pieces over the whole body: one huge quad alone shows pin-holes.
        node["children"] += tiles(w, h, "earth", 1)
        node["children"] += grass_top(w, h)
    elif look == "plank":
        node["children"].append(sprite("Plank", "plank", (0, 0), (1, 1 / 0.4), 2))
    elif look != "wood":
        node["children"] += tiles(w, h, look)
    if rot:
        node["rotation"] = rot
    return node


def fan(points):
    """Triangles of a convex polygon given in order."""
    tris = []
    for i in range(1, len(points) - 1):
        tris += [0, i, i + 1]
    return tris


def grow(points, d):
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        dx, dy = x - cx, y - cy
        n = math.hypot(dx, dy) or 1
        out.append((x + dx / n * d, y + dy / n * d))
    return out


def strip_along(name, sprite_name, a, b, thick, inside, order=2):
    """A strip of a sprite (0.4 units tall per unit wide) lying just inside the edge a-b,
    its top on the edge; inside is any point of the shape."""
    if b[0] < a[0]:
        a, b = b, a
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    nx, ny = -dy / length, dx / length
    mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    if (inside[0] - mx) * nx + (inside[1] - my) * ny < 0:
        nx, ny = -nx, -ny
    return sprite(name, sprite_name, (mx + nx * thick / 2, my + ny * thick / 2), (length + 0.1, thick / 0.4),
                  order, rot=math.degrees(math.atan2(dy, dx)))


def polygon(name, points, color=EARTH, strips=()):
    """A static convex polygon: collider, ground marker, a mesh, a rim mesh and strips
    (grass or planks) along chosen edges."""
    pts = [[r3(x), r3(y)] for x, y in points]
    rim = [[r3(x), r3(y), 0] for x, y in grow(points, 0.12)]
    children = [{"name": "Rim", "components": [
        {"type": "MeshRenderer", "color": LINE, "sortingOrder": 0, "vertices": rim, "triangles": fan(pts)}]}]
    for i, (sprite_name, a, b, thick) in enumerate(strips):
        centre = (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))
        children.append(strip_along("Strip%d" % i, sprite_name, points[a], points[b], thick, centre))
    return {"name": name, "components": [
        {"type": "PolygonCollider", "points": pts, "material": {"friction": 0.8, "bounciness": 0.05}},
        {"type": "Ground"},
        {"type": "MeshRenderer", "color": color, "sortingOrder": 1,
         "vertices": [[x, y, 0] for x, y in pts], "triangles": fan(pts)},
    ], "children": children}


def peg(name, x, y, r, color):
    return {"name": name, "position": [x, y], "components": [
        {"type": "CircleCollider", "radius": r, "material": {"friction": 0.5, "bounciness": 0.35}},
        {"type": "Ground"},
    ], "scale": [r * 2, r * 2], "children": [sprite("Body", "bumper", (0, 0), (1, 1), 2, color), {"name": "Rim", "scale": [1.1, 1.1], "components": [
        {"type": "SpriteRenderer", "sprite": "circle", "color": LINE, "sortingOrder": 1}]}]}


def decor(name, sprite_name, x, y, sx, sy, color=None, order=-20):
    return sprite(name, sprite_name, (x, y), (sx, sy), order, color)


def slot(name, x, y):
    """A prop slot: hidden until prop placement, then tapped to choose a prop."""
    return {"name": name, "position": [x, y], "layer": PROP_SLOT_LAYER, "components": [
        {"type": "PropPlacer"},
        {"type": "BoxCollider", "size": [1, 1], "isTrigger": True},
        {"type": "SpriteRenderer", "sprite": "rounded", "color": "#ffffff80", "sortingOrder": 30},
    ], "scale": [3, 3]}


def scenery_nodes():
    """Sky, sun, clouds, low far hills and trees behind the yard, and grass, flowers,
    rocks and pebbles on the floor. Placed from a fixed seed so the level never shifts."""
    rng = random.Random(7)
    # The sky twice, one shifted: a single huge quad shows pin-holes along its diagonal.
    out = [decor("Sky", "sky", 40, 22, 260 / 0.64, 76 / 2.56, order=-50),
           decor("Sky2", "sky", 47, 22, 270 / 0.64, 76 / 2.56, order=-50),
           decor("Sun", "sun", -20, 24, 5, 5, order=-45)]
    for i, (x, y, w) in enumerate([(-40, 18, 7), (2, 21, 9), (34, 16, 6), (62, 23, 10), (92, 17, 7),
                                   (118, 22, 8), (140, 15, 6)]):
        out.append(decor("Cloud%d" % (i + 1), "cloud", x, y, w / 3, w / 3, order=-40))
    # Far hills: low, pale and behind everything, their feet hidden by the floor.
    x = -75
    i = 0
    while x < 160:
        w = rng.uniform(14, 24)
        out.append(decor("HillFar%d" % i, "hill_far", x + w / 2, -6.6, w / 4, rng.uniform(2.0, 3.2) / 1.6,
                         "#b3dcc0", -34))
        x += w * 0.7
        i += 1
    x = -68
    i = 0
    while x < 160:
        w = rng.uniform(10, 18)
        out.append(decor("HillNear%d" % i, "hill_far", x + w / 2, -6.6, w / 4, rng.uniform(1.1, 2.0) / 1.6,
                         "#8fcd7e", -32))
        x += w * 0.8
        i += 1
    for i, x in enumerate([-58, -30, -22, 9, 30, 51, 66, 90, 121, 137]):
        h = rng.uniform(2.2, 3.4)
        out.append(decor("Tree%d" % i, "tree", x, -6.2, h * 0.6, h * 0.5, order=-30))
    # Earth below the floor, for when the camera pulls back.
    for i in range(11):
        x = -66 + 20 * (i + 0.5)
        out.append(decor("Under%d" % i, "square", x, -36, 20.4, 40.2, "#7b4a29", -1))
    out.append(decor("Under", "square", 40, -36, 220, 40, "#7b4a29", -1))
    # Small things on the floor top (y -6), kept clear of the ramp, post and blocks.
    busy = [(-14.5, 4.5), (13, 15), (70, 78), (83, 117), (122, 134)]
    x = -63
    i = 0
    while x < 143:
        x += rng.uniform(1.2, 3.2)
        if any(lo <= x <= hi for lo, hi in busy):
            continue
        kind = rng.random()
        if kind < 0.55:
            out.append(decor("Tuft%d" % i, "grass_tuft", x, -6.05, 0.7, 0.6, order=3))
        elif kind < 0.75:
            out.append(decor("Flower%d" % i, "flower", x, -6.05, 0.5, 0.5, order=-1))
        elif kind < 0.85:
            out.append(decor("Rock%d" % i, "rock", x, -6.0, 0.8, 0.7, order=3))
        i += 1
    for i in range(140):
        out.append(decor("Pebble%d" % i, "pebble", rng.uniform(-63, 143), rng.uniform(-11.5, -7.1),
                         rng.uniform(0.5, 0.9), rng.uniform(0.35, 0.6), order=2))
    return out


def level0():
    geometry = [
        # The floor, the launch deck and the end walls.
        box("Floor", 40, -11, 210, 10),
        box("Deck", -46, -3, 16, 6),
        box("WallLeft", -66, 14, 4, 46, look="bricks"),
        box("WallRight", 146, 14, 4, 46, look="bricks"),
        # In the flight: a ramp, a post, a ceiling beam, pegs.
        polygon("Ramp", [(-14, -6), (4, -6), (4, 1.5)], color="#e9a25a", strips=[("plank", 2, 0, 0.45)]),
        box("Post", 14, -2.5, 1.4, 7, look="hazard"),
        box("Beam", 24, 13, 12, 1.2, rot=-8, look="girder"),
        peg("Peg1", 34, 1, 1.2, "#f2c230"),
        peg("Peg2", 40, 6, 1.0, "#e23b3b"),
        peg("Peg3", 46, 0, 1.4, "#3d8bfd"),
        # The far end: a wall with a ledge, a block stack and a hill down to the floor.
        box("Wall", 58, 0, 3, 12, look="bricks"),
        box("Ledge", 54, 4, 5, 0.8, rot=12, look="plank"),
        box("Block1", 72, -4.5, 3, 3, rot=6, look="crate"),
        box("Block2", 75.5, -4.5, 3, 3, look="crate"),
        box("Block3", 73.8, -1.5, 3, 3, rot=-4, look="crate"),
        polygon("Hill", [(84, -6), (100, -1), (116, -6)], strips=[("grass_strip", 0, 1, 0.6), ("grass_strip", 1, 2, 0.6)]),
        box("Spike", 108, -3.6, 0.8, 4, rot=35, look="hazard"),
        box("Step", 128, -4.5, 10, 3),
    ]
    scenery = scenery_nodes()
    # Struts under the ramp's deck so it reads as a built ramp, not a wedge of ground.
    ramp = geometry[4]
    for i, x in enumerate([-8.5, -3.5, 1.0, 3.55]):
        top = -6 + (x + 14) * 7.5 / 18 - 0.5
        h = top + 6
        ramp["children"].append(sprite("Strut%d" % i, "square", (x, -6 + h / 2), (0.35, h), 2, "#a85f22"))
    slots = [slot("PropSlot1", 8, -4.5), slot("PropSlot2", 36, -4.5), slot("PropSlot3", 66, -4.5)]
    return {
        "name": "Level0",
        "components": [{"type": "Level", "levelID": 0, "price": 0, "levelName": "Training Yard",
                        "noVehicleSpawn": [-44, 1.62, 0], "vehicleSpawn": [-48, 2.5, 0],
                        "xBound": [10, 120], "yBound": [-2, 14]}],
        "children": [{"name": "Scenery", "children": scenery},
                     {"name": "Geometry", "children": geometry},
                     {"name": "PropSlots", "children": slots}],
    }


def main():
    write_prefab("Levels/Level0", level0())


if __name__ == "__main__":
    main()
