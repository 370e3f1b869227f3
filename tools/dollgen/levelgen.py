#!/usr/bin/env python3
"""Writes the first level, content/prefabs/Levels/Level0.json ("Training Yard").

The doll starts on a launch deck at the left; a full-power launch on foot flies about
60 units (gravity 20, launch speed near 35). The yard puts things in that flight: a
ramp, a post, a ceiling beam, pegs, a wall, a block stack and a hill, with walls at both
ends so nothing leaves the level. Ground is drawn as grey boxes (the level colours them)
and polygon slopes as meshes; every solid piece carries the ground marker.
Run from anywhere: python3 tools/dollgen/levelgen.py
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "content", "prefabs", "Levels")
LINE = "#1c2530"
GREY = "#4b4c4e"
PROP_SLOT_LAYER = 10


def r3(v):
    return round(v, 4)


def box(name, cx, cy, w, h, rot=0, bounce=0.05, friction=0.8, dust=65):
    """A static box: collider, the ground marker and a grey square with a dark rim."""
    node = {"name": name, "position": [r3(cx), r3(cy)], "scale": [r3(w), r3(h)],
            "components": [
                {"type": "BoxCollider", "size": [1, 1], "material": {"friction": friction, "bounciness": bounce}},
                {"type": "Ground", "minForceToParticle": dust},
                {"type": "SpriteRenderer", "sprite": "square", "color": GREY, "sortingOrder": 1},
            ],
            "children": [{"name": "Rim", "scale": [r3(1 + 0.16 / w), r3(1 + 0.16 / h)],
                          "components": [{"type": "SpriteRenderer", "sprite": "square", "color": LINE,
                                          "sortingOrder": 0}]}]}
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


def polygon(name, points, color=GREY):
    """A static convex polygon: collider, ground marker, a mesh and a rim mesh."""
    pts = [[r3(x), r3(y)] for x, y in points]
    rim = [[r3(x), r3(y), 0] for x, y in grow(points, 0.12)]
    return {"name": name, "components": [
        {"type": "PolygonCollider", "points": pts, "material": {"friction": 0.8, "bounciness": 0.05}},
        {"type": "Ground"},
        {"type": "MeshRenderer", "color": color, "sortingOrder": 1,
         "vertices": [[x, y, 0] for x, y in pts], "triangles": fan(pts)},
    ], "children": [{"name": "Rim", "components": [
        {"type": "MeshRenderer", "color": LINE, "sortingOrder": 0, "vertices": rim, "triangles": fan(pts)}]}]}


def peg(name, x, y, r, color):
    return {"name": name, "position": [x, y], "components": [
        {"type": "CircleCollider", "radius": r, "material": {"friction": 0.5, "bounciness": 0.35}},
        {"type": "Ground"},
        {"type": "SpriteRenderer", "sprite": "circle", "color": color, "sortingOrder": 2},
    ], "scale": [r * 2, r * 2], "children": [{"name": "Rim", "scale": [1.1, 1.1], "components": [
        {"type": "SpriteRenderer", "sprite": "circle", "color": LINE, "sortingOrder": 1}]}]}


def decor(name, sprite, x, y, sx, sy, color, order=-20):
    return {"name": name, "position": [x, y], "scale": [sx, sy],
            "components": [{"type": "SpriteRenderer", "sprite": sprite, "color": color, "sortingOrder": order}]}


def slot(name, x, y):
    """A prop slot: hidden until prop placement, then tapped to choose a prop."""
    return {"name": name, "position": [x, y], "layer": PROP_SLOT_LAYER, "components": [
        {"type": "PropPlacer"},
        {"type": "BoxCollider", "size": [1, 1], "isTrigger": True},
        {"type": "SpriteRenderer", "sprite": "rounded", "color": "#ffffff80", "sortingOrder": 30},
    ], "scale": [3, 3]}


def level0():
    geometry = [
        # The floor, the launch deck and the end walls.
        box("Floor", 40, -11, 210, 10),
        box("Deck", -46, -3, 16, 6),
        box("WallLeft", -66, 14, 4, 46),
        box("WallRight", 146, 14, 4, 46),
        # In the flight: a ramp, a post, a ceiling beam, pegs.
        polygon("Ramp", [(-14, -6), (4, -6), (4, 1.5)]),
        box("Post", 14, -2.5, 1.4, 7),
        box("Beam", 24, 13, 12, 1.2, rot=-8),
        peg("Peg1", 34, 1, 1.2, "#f2c230"),
        peg("Peg2", 40, 6, 1.0, "#e23b3b"),
        peg("Peg3", 46, 0, 1.4, "#3d8bfd"),
        # The far end: a wall with a ledge, a block stack and a hill down to the floor.
        box("Wall", 58, 0, 3, 12),
        box("Ledge", 54, 4, 5, 0.8, rot=12),
        box("Block1", 72, -4.5, 3, 3, rot=6),
        box("Block2", 75.5, -4.5, 3, 3),
        box("Block3", 73.8, -1.5, 3, 3, rot=-4),
        polygon("Hill", [(84, -6), (100, -1), (116, -6)]),
        box("Spike", 108, -3.6, 0.8, 4, rot=35),
        box("Step", 128, -4.5, 10, 3),
    ]
    scenery = [
        decor("Sun", "circle", -20, 26, 8, 8, "#fff3b0", -40),
        decor("HillBack1", "circle", -30, -12, 50, 26, "#bfe3a5", -30),
        decor("HillBack2", "circle", 30, -14, 60, 26, "#a9d98e", -30),
        decor("HillBack3", "circle", 95, -13, 55, 24, "#bfe3a5", -30),
        decor("Cloud1", "rounded", 5, 22, 10, 3, "#ffffff", -35),
        decor("Cloud2", "rounded", 60, 26, 14, 3.5, "#ffffff", -35),
        decor("Cloud3", "rounded", 110, 21, 9, 2.6, "#ffffff", -35),
    ]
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
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "Level0.json"), "w", encoding="utf-8") as f:
        json.dump(level0(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
