#!/usr/bin/env python3
"""Writes the map editor's content (docs/editor.md):

- content/prefabs/Editor/Items/<Name>.json: the palette's item templates, by item id, each an
  editable object (a kinematic root that moves, a scalable body with the look, the footprint
  trigger with its overlap checker and tint, the handles its transform type offers, corner
  marks);
- content/prefabs/Item/Item<id>.json: what each item is in play, built by PrefabMap from a
  map's object records (item 0 is scaled by 30 and item 5 by 5 in play, so their geometry
  sits in a child scaled down by as much; item 1 keeps the scale it has here);
- content/prefabs/Editor/Dolls/Doll<k>.json: the seven editor dolls (the doll's picture, its
  footprint), by doll index = catalogue id;
- content/prefabs/Levels/MapLevel.json: the level every saved map is played in (sky, a floor
  whose top is at y = 8, end walls);
- content/scenes/Editor.json: the editor scene, its world (camera, backdrop, grid, the floor
  as the editor shows it, the thumbnail's sky, the controller with its lists) and its screens;
- content/prefabs/Editor/Examples/*.json: the example maps;
- content/sprites/editor.json: the editor's sprites.

Geometry is given once per item, in editor units at scale 1, and written both ways, so the
editor and the game agree on sizes. Object names keep to the words the editor's gestures
reserve: "Item", "Scale", "Rotate", "Button_..." and the panels' names appear only on the
editor's own UI and handles; the doll's objects carry "Doll".
Run from anywhere: python3 tools/contentgen/editorgen.py
"""
import copy
import json
import math
import os

from common import LINE, PREFABS, box, decor, polygon, r3, sprite_node, write_prefab, write_sprites

# ObjectMap
NONE, ONLY_SCALE, ONLY_ROTATE, BOTH = 0, 1, 2, 3
MASK_ORDER, LOOK_ORDER, CORNER_ORDER, HANDLE_ORDER = 3, 8, 39, 40
MASK_CLEAR = [119 / 255, 241 / 255, 117 / 255, 101 / 255]
FLOOR_TOP = 8        # the top of the floor every map stands on
WORLD_X = 150        # the end walls' inner faces
CAMERA_SIZE = 14     # the editor camera's half-height on a new map


# ---------------- geometry helpers ----------------

def load(path):
    with open(os.path.join(PREFABS, path + ".json"), encoding="utf-8") as f:
        return json.load(f)


KEEP = {"SpriteRenderer", "MeshRenderer", "ParticleSystem", "HazardSpinner"}


def looks_only(node):
    """A copy of a node tree with only what draws: colliders, bodies and behaviours go."""
    out = {k: copy.deepcopy(v) for k, v in node.items() if k not in ("components", "children", "prefab")}
    comps = [copy.deepcopy(c) for c in node.get("components", []) if c["type"] in KEEP]
    if comps:
        out["components"] = comps
    kids = [looks_only(c) for c in node.get("children", [])]
    if kids:
        out["children"] = kids
    return out


def corners_of(w, h, cx=0.0, cy=0.0):
    """Top-right, top-left, bottom-left, bottom-right."""
    return [(cx + w / 2, cy + h / 2), (cx - w / 2, cy + h / 2), (cx - w / 2, cy - h / 2), (cx + w / 2, cy - h / 2)]


def empty(name, pos=(0, 0), **extra):
    node = {"name": name, "position": [r3(pos[0]), r3(pos[1])]}
    node.update(extra)
    return node


# ---------------- the items ----------------

class Item:
    """One palette entry: its editor template and its gameplay resource."""

    def __init__(self, iid, name, objmap, size, look, play, footprint=None, centre=(0, 0), scale_range=(0.5, 3),
                 ground=False, saw=False, fan=False, play_scale=1):
        self.id, self.name, self.objmap = iid, name, objmap
        self.w, self.h = size
        self.cx, self.cy = centre
        self.look = look            # children of the editor body's "Look"
        self.play = play            # the gameplay resource, as it is at scale 1
        self.footprint = footprint  # a collider dict for the footprint (default: the box)
        self.scale_range = scale_range
        self.ground, self.saw, self.fan = ground, saw, fan
        self.play_scale = play_scale  # the play rule's factor (30 for item 0, 5 for item 5)

    # ---- the gameplay resource ----
    def resource(self):
        if self.play_scale == 1:
            return self.play
        inner = copy.deepcopy(self.play)
        inner["name"] = "Shape"
        inner["scale"] = r3(1 / self.play_scale)
        return {"name": self.name, "children": [inner]}

    # ---- the editor template ----
    def template(self):
        name = self.name
        area = name + "Area"
        scalable = self.objmap in (ONLY_SCALE, BOTH)
        turns = self.objmap in (ONLY_ROTATE, BOTH)
        fp = copy.deepcopy(self.footprint) if self.footprint else {"type": "BoxCollider", "size": [self.w, self.h],
                                                                   "offset": [self.cx, self.cy]}
        fp["isTrigger"] = True
        body_children = [
            {"name": "Look", "children": self.look},
            {"name": "Mask", "components": [{"type": "SpriteRenderer", "enabled": False, "sprite": "editor_mask",
                                             "size": [r3(self.w + 0.5), r3(self.h + 0.5)], "color": MASK_CLEAR,
                                             "sortingOrder": MASK_ORDER}],
             "position": [self.cx, self.cy]},
            {"name": area, "components": [fp, {"type": "CheckCollision", "spriteMask": {"path": "Body/Mask",
                                                                                          "component": "SpriteRenderer"},
                                               "objectMove": "."}]},
            empty("Original", (self.cx, self.cy)),
        ]
        bounds = corners_of(self.w, self.h, self.cx, self.cy)
        for i, p in enumerate(bounds):
            body_children.append(empty("Corner%d" % (i + 1), p))
        handles = []
        scale_handles = []
        if scalable:
            if self.ground:
                ends = [(self.cx + self.w / 2, self.cy), (self.cx - self.w / 2, self.cy)]
                pivots = [1, 0]
            elif turns:
                # The rotate handles take the lower-left and upper-right corners; the scale
                # handles the other two, so no corner carries two handles (a press there would
                # turn and scale at once).
                ends = [bounds[1], bounds[3]]
                pivots = [1, 0]  # the opposite corner
            else:
                ends = bounds
                pivots = [2, 3, 0, 1]  # the opposite corner
            for i, p in enumerate(ends):
                body_children.append(empty("Anchor%d" % (i + 1), p))
            for i, p in enumerate(ends):
                scale_handles.append(("Scale%d" % (i + 1), p, "Body/Anchor%d" % (pivots[i] + 1)))
        rotate_handles = []
        if turns:
            rotate_handles = [("Rotate1", bounds[2]), ("Rotate2", bounds[0])]
        for hname, p, pivot in scale_handles:
            comp = {"type": "DragObjectScale", "minScale": self.scale_range[0], "maxScale": self.scale_range[1],
                    "obj": "Body", "objParent": ".", "objOriginal": "Body/Original", "pivot": pivot,
                    "objectMove": ".",
                    "pointScalePoint": ["Handles/%s" % s[0] for s in scale_handles],
                    "pointScale": ["Body/Anchor%d" % (i + 1) for i in range(len(scale_handles))],
                    "pointRotatePoint": ["Handles/%s" % r[0] for r in rotate_handles],
                    "pointCorner": ["Corners/Mark%d" % (i + 1) for i in range(4)],
                    "positionCorner": ["Body/Corner%d" % (i + 1) for i in range(4)],
                    "isGround": self.ground, "isScaleX": True}
            if fp["type"] == "BoxCollider":
                comp["boxMask"] = {"path": "Body/" + area, "component": "BoxCollider"}
            handles.append({"name": hname, "position": [r3(p[0]), r3(p[1])], "components": [
                {"type": "SpriteRenderer", "sprite": "editor_scale", "size": [0.9, 0.9], "sortingOrder": HANDLE_ORDER},
                {"type": "CircleCollider", "radius": 0.5, "isTrigger": True}, comp]})
        for hname, p in rotate_handles:
            handles.append({"name": hname, "position": [r3(p[0]), r3(p[1])], "components": [
                {"type": "SpriteRenderer", "sprite": "editor_rotate", "size": [0.9, 0.9], "sortingOrder": HANDLE_ORDER},
                {"type": "CircleCollider", "radius": 0.5, "isTrigger": True},
                {"type": "DragObjectRotate", "obj": ".", "pivot": ".", "objectMove": "."}]})
        marks = []
        for i, p in enumerate(bounds):
            marks.append({"name": "Mark%d" % (i + 1), "position": [r3(p[0]), r3(p[1])], "rotation": 90 * i,
                          "components": [{"type": "SpriteRenderer", "sprite": "editor_corner", "size": [0.7, 0.7],
                                          "sortingOrder": CORNER_ORDER}]})
        children = [{"name": "Body", "children": body_children}]
        if handles:
            children.append({"name": "Handles", "active": False, "children": handles})
        children.append({"name": "Corners", "active": False, "children": marks})

        oc = {"type": "ObjectChildren", "objectMove": ".",
              "objectCollision": {"path": "Body/" + area, "component": "CheckCollision"},
              "objectMap": self.objmap, "parent": ".", "parentScale": "Body",
              "childrenScale": "Body" if scalable else None,
              "corner1": "Body/Corner1", "corner2": "Body/Corner2", "corner3": "Body/Corner3", "corner4": "Body/Corner4",
              "idObject": self.id, "sawRotateHs": 1, "quatRotateHs": 1}
        for i, s in enumerate(scale_handles):
            oc["child%d" % (i + 1)] = "Handles/" + s[0]
        for i, r in enumerate(rotate_handles):
            oc["child%d" % (i + 5)] = "Handles/" + r[0]
        if self.saw:
            oc["saw"] = {"path": "Body/Look/SawLook", "component": "Saw"}
        move = {"type": "DragObjectMove", "obj": ".", "parentScaleRotate": "Handles" if handles else None,
                "spriteMask": {"path": "Body/Mask", "component": "SpriteRenderer"},
                "objectCollision": {"path": "Body/" + area, "component": "CheckCollision"}, "corner": "Corners"}
        return {"name": name, "components": [{"type": "Rigidbody", "isKinematic": True, "useGravity": False}, oc, move],
                "children": children}


def rim_box(name, w, h, color, order, sprite="rounded", pos=(0, 0)):
    """A flat box drawn with an outline (two sprites)."""
    return [sprite_node(name + "Rim", sprite, pos, (w + 0.16, h + 0.16), order - 1, LINE),
            sprite_node(name, sprite, pos, (w, h), order, color)]


def ground_look(w, h):
    """A piece of the level's ground (earth and a grass top) without its collider."""
    return looks_only(box("Ground", 0, 0, w, h))


def ground_piece(name, w, h, look="ground"):
    node = box(name, 0, 0, w, h, look=look)
    return node


def spikes_look(w, h):
    return [sprite_node("Spikes", "spikes", (0, 0), (w / 4, h / 0.8), LOOK_ORDER)]


def items():
    out = []
    # 0: a ground strip, stretched along x (never below its first length).
    gw, gh = 12, 1.4
    strip = box("Strip", 0, 0, gw, gh)
    out.append(Item(0, "Ground", ONLY_SCALE, (gw, gh), [looks_only(strip)], strip, ground=True, play_scale=30,
                    scale_range=(1, 100)))
    # 1: a ramp rising to the right, turned but never scaled (played as the resource has it).
    ramp_pts = [(-4, -1.5), (4, -1.5), (4, 1.5)]
    ramp = polygon("Ramp", ramp_pts, "#c88a4a", strips=[("plank", 0, 2, 0.5)])
    ramp["components"][0]["material"] = {"friction": 0.4, "bounciness": 0.05}
    out.append(Item(1, "Ramp", ONLY_ROTATE, (8, 3), [looks_only(ramp)], ramp,
                    footprint={"type": "PolygonCollider", "points": [list(p) for p in ramp_pts]}))
    # 2: a stone block.
    block = box("Block", 0, 0, 3, 3, look="stone")
    out.append(Item(2, "Block", BOTH, (3, 3), [looks_only(block)], block, scale_range=(0.4, 4)))
    # 3: a steel girder.
    girder = box("Girder", 0, 0, 10, 0.8, look="girder")
    out.append(Item(3, "Girder", BOTH, (10, 0.8), [looks_only(girder)], girder, scale_range=(0.4, 3)))
    # 4: a spring board: a pad that throws back what lands on it.
    pad_look = rim_box("Pad", 4, 0.5, "#e2412f", LOOK_ORDER, pos=(0, 0.15)) + [
        sprite_node("Coil", "boxing_spring", (0, -0.25), (0.55, 1.6), LOOK_ORDER - 2, rotation=90)]
    spring = {"name": "Spring", "components": [
        {"type": "BoxCollider", "size": [4, 0.8], "material": {"bounciness": 0.6}},
        {"type": "BounceWhenHit", "force": 34}], "children": pad_look}
    out.append(Item(4, "Spring", ONLY_ROTATE, (4, 0.8), copy.deepcopy(pad_look), spring))
    # 5: a boulder (played scaled by 5).
    rock_look = [sprite_node("RockRim", "circle", (0, 0), (3.2, 3.2), LOOK_ORDER - 1, LINE),
                 sprite_node("RockBody", "circle", (0, 0), (3, 3), LOOK_ORDER, "#8d8f96"),
                 sprite_node("RockSpot", "circle", (-0.5, 0.5), (0.9, 0.7), LOOK_ORDER + 1, "#a9abb2")]
    boulder = {"name": "Boulder", "components": [
        {"type": "CircleCollider", "radius": 1.5, "material": {"friction": 0.6, "bounciness": 0.2}},
        {"type": "Ground"}], "children": rock_look}
    out.append(Item(5, "Boulder", BOTH, (3, 3), copy.deepcopy(rock_look), boulder,
                    footprint={"type": "CircleCollider", "radius": 1.5}, play_scale=5, scale_range=(0.4, 4)))
    # 6: the saw (its side flips).
    saw = load("Hazards/Saw")
    saw_look = looks_only(saw)
    saw_look["name"] = "SawLook"
    saw_look["components"] = [{"type": "Saw", "rotator": "Body/Look/SawLook/Blade", "rotateSide": 1,
                               "rotateSpeed": 540, "torqueHit": 90}]
    out.append(Item(6, "Saw", ONLY_SCALE, (2.4, 2.4), [saw_look], {"prefab": "Hazards/Saw", "name": "Saw"},
                    footprint={"type": "CircleCollider", "radius": 1.2}, saw=True, scale_range=(0.5, 2.5)))
    # 7: an explosive barrel.
    out.append(Item(7, "Barrel", NONE, (1.05, 1.45), [looks_only(load("Hazards/ExplosiveBarrel"))],
                    {"prefab": "Hazards/ExplosiveBarrel", "name": "Explosive Barrel"}))
    # 8: a bumper.
    out.append(Item(8, "Bumper", ONLY_SCALE, (2, 2), [looks_only(load("Hazards/Bumper"))],
                    {"prefab": "Hazards/Bumper", "name": "Bumper"}, footprint={"type": "CircleCollider", "radius": 1},
                    scale_range=(0.6, 2.5)))
    # 9: a steam vent; its root is the vent, the plume rises along its up.
    vent = load("Props/Prop2")
    lift = 1.25
    steam = copy.deepcopy(vent)
    steam["name"] = "Steam Vent"
    steam_comp = [c for c in steam["components"] if c["type"] == "Steam"][0]
    for k in ("id", "price", "itemName"):
        steam_comp.pop(k, None)
    for c in steam["components"]:
        if c["type"] == "BoxCollider":
            c["offset"] = [c["offset"][0], r3(c["offset"][1] + lift)]
    for ch in steam["children"]:
        ch["position"] = [ch["position"][0], r3(ch["position"][1] + lift)]
    out.append(Item(9, "Steam", ONLY_ROTATE, (1.9, 0.9), [looks_only(steam)], steam, centre=(0, -0.05)))
    # 10: a bed of spikes.
    spikes = {"name": "Spikes", "components": [{"type": "BoxCollider", "size": [4, 0.8]},
                                                {"type": "Spikes", "multiplier": 1.5, "stayDamage": 1}],
              "children": spikes_look(4, 0.8)}
    out.append(Item(10, "Spikes", BOTH, (4, 0.8), spikes_look(4, 0.8), spikes, scale_range=(0.5, 3)))
    # 11: a fan: paddles on a motor-driven hinge (its direction flips).
    out.append(fan_item())
    # 12: TNT.
    out.append(Item(12, "TNT", NONE, (1.2, 1.2), [looks_only(load("Hazards/TNT"))], {"prefab": "Hazards/TNT", "name": "TNT"}))
    # 13: a piston ramming downwards (turn it to ram sideways).
    out.append(Item(13, "Piston", ONLY_ROTATE, (2, 2.1), [looks_only(load("Hazards/Piston"))],
                    {"prefab": "Hazards/Piston", "name": "Piston"}, centre=(0, -0.45)))
    return out


FAN_R = 3.5
# The pinwheel's four blades (the "fan" sprite's triangles), in units of its radius.
BLADES = [[(0, 0), (0, 0.96), (0.72, 0.56)], [(0, 0), (0.96, 0), (0.56, -0.72)],
          [(0, 0), (0, -0.96), (-0.72, -0.56)], [(0, 0), (-0.96, 0), (-0.56, 0.72)]]


def fan_item():
    size = FAN_R * 2
    hub = [sprite_node("HubRim", "circle", (0, 0), (1.3, 1.3), LOOK_ORDER + 2, LINE),
           sprite_node("Hub", "circle", (0, 0), (1.0, 1.0), LOOK_ORDER + 3, "#9aa6b2")]
    post = sprite_node("Post", "saw_post", (0, -1.6), (1.2, 1.9), LOOK_ORDER - 2)
    blades_sprite = sprite_node("Paddles", "fan", (0, 0), (size, size), LOOK_ORDER)
    motor = {"targetVelocity": 300, "force": 30000, "freeSpin": False}
    # In the editor the paddles turn on their hinge (a body of their own, no colliders).
    editor_blades = {"name": "Blades", "components": [
        {"type": "Rigidbody", "mass": 5, "useGravity": False, "angularDrag": 0},
        {"type": "HingeJoint", "connectedBody": ".", "useMotor": True, "motor": motor}],
        "children": [blades_sprite]}
    look = [post, editor_blades] + hub
    paddles = []
    for i, tri in enumerate(BLADES):
        paddles.append({"name": "Paddle%d" % i, "components": [
            {"type": "PolygonCollider", "points": [[r3(x * FAN_R), r3(y * FAN_R)] for x, y in tri],
             "material": {"friction": 0.3, "bounciness": 0.3}}]})
    play = {"name": "Fan", "children": [
        post,
        {"name": "Blades", "components": [
            {"type": "Rigidbody", "mass": 40, "useGravity": False, "angularDrag": 0.05, "maxAngularVelocity": 20},
            {"type": "HingeJoint", "useMotor": True, "motor": dict(motor, freeSpin=True)}],
         "children": [copy.deepcopy(blades_sprite)] + paddles},
    ] + copy.deepcopy(hub)}
    return Item(11, "Fan", NONE, (size, size), look, play, fan=True,
                footprint={"type": "CircleCollider", "radius": FAN_R})


# ---------------- the editor dolls ----------------

def editor_doll(k):
    w, h = 1.4, 3.3
    return {"name": "EditorDoll%d" % k, "components": [
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "ObjectChildren", "objectMove": ".",
         "objectCollision": {"path": "DollArea", "component": "CheckCollision"}, "objectMap": NONE, "parent": ".",
         "idObject": -1, "idObjectInMap": 0,
         "corner1": "DollCorner1", "corner2": "DollCorner2", "corner3": "DollCorner3", "corner4": "DollCorner4"},
        {"type": "DragObjectMove", "obj": ".", "spriteMask": {"path": "DollMask", "component": "SpriteRenderer"},
         "objectCollision": {"path": "DollArea", "component": "CheckCollision"}},
        {"type": "CheckCollisonDoll"}],
        "children": [
            {"name": "DollArea", "components": [
                {"type": "BoxCollider", "size": [w, h], "isTrigger": True},
                {"type": "CheckCollision", "spriteMask": {"path": "DollMask", "component": "SpriteRenderer"},
                 "objectMove": "."}]},
            {"name": "DollMask", "components": [{"type": "SpriteRenderer", "enabled": False, "sprite": "editor_mask",
                                                 "size": [w + 0.5, h + 0.5], "color": MASK_CLEAR,
                                                 "sortingOrder": MASK_ORDER}]},
            # The doll's own picture (drawn from its catalogue template when the editor starts).
            {"name": "DollLook", "components": [{"type": "SpriteRenderer", "size": [5.1, 3.4], "sortingOrder": 12},
                                                {"type": "EditorDollPicture", "dollId": k}]},
        ] + [empty("DollCorner%d" % (i + 1), p) for i, p in enumerate(corners_of(w, h))]}


# ---------------- the level maps are played in, and the editor's view of it ----------------

def floor_pieces(with_colliders):
    pieces = [box("Floor", 0, FLOOR_TOP - 6, 2 * WORLD_X + 8, 12),
              box("WallLeft", -WORLD_X - 2, 70, 4, 160, look="bricks"),
              box("WallRight", WORLD_X + 2, 70, 4, 160, look="bricks")]
    return pieces if with_colliders else [looks_only(p) for p in pieces]


def sky_nodes():
    return [decor("Sky", "sky", 0, 55, 420 / 0.64, 190 / 2.56, order=-50),
            decor("Sky2", "sky", 7, 55, 430 / 0.64, 190 / 2.56, order=-50),
            decor("Under", "square", 0, FLOOR_TOP - 52, 420, 80, "#7b4a29", -1)]


def map_level():
    return {"name": "MapLevel", "components": [{"type": "Level", "levelID": -1, "price": 0, "levelName": "Map",
                                               "noVehicleSpawn": [0, 20, 0], "vehicleSpawn": [0, 20, 0],
                                               "xBound": [-WORLD_X, WORLD_X], "yBound": [FLOOR_TOP, FLOOR_TOP + 10],
                                               "specialUnlock": {"missionType": 0, "amount": 0, "requireTime": 1,
                                                                 "unlockType": 0, "unlockSID": 0}}],
            "children": [{"name": "Scenery", "children": sky_nodes()},
                         {"name": "Geometry", "children": floor_pieces(True)},
                         {"name": "Hazards", "children": []},
                         {"name": "PropSlots", "children": []}]}


def editor_world(item_list):
    """The editor's world, a root object of the scene file (camera, backdrop, grid, the floor as
    the editor shows it, the thumbnail's sky, the controller with its lists); its references are
    paths from the scene's roots like every other in the file."""
    grid_cells = (100, 50)
    w = "EditorScene/"
    return {"name": "EditorScene", "components": [
        {"type": "GameEditorController", "centePoint": w + "Main Camera/CenterPoint", "levelParent": w + "Level",
         "items": [{"prefab": "Editor/Items/" + it.name} for it in item_list],
         "list_doll": [{"prefab": "Editor/Dolls/Doll%d" % k} for k in range(7)],
         "mainCamera": w + "Main Camera", "bg": w + "ThumbnailBackground",
         "screenshot": {"path": "EditorScene", "component": "ScreenshotHandle"}},
        {"type": "ScreenshotHandle", "bg": w + "ThumbnailBackground", "canvas": "EditorUI"},
        {"type": "LoadExampleMap", "map1": {"prefab": "Editor/Examples/ExampleMap1"}}],
        "children": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 20, -10], "components": [
                {"type": "Camera", "orthographicSize": CAMERA_SIZE, "backgroundColor": [0.74, 0.83, 0.9, 1]}],
             "children": [empty("CenterPoint", (0, 0), **{"position": [0, 0, 10]})]},
            {"name": "Backdrop", "position": [0, 60], "components": [
                {"type": "SpriteRenderer", "sprite": "square", "size": [400, 220], "color": "#bcd4e6",
                 "sortingOrder": -60},
                {"type": "PinchAndZoom", "bg": {"path": w + "Backdrop", "component": "SpriteRenderer"},
                 "cameraMain": {"path": w + "Main Camera", "component": "Camera"},
                 "panelGridLevel": "EditorUI/PanelGridLevel", "panelMapName": "EditorUI/PanelMapname",
                 "panelName": "EditorUI/PanelName"}]},
            {"name": "Grid", "position": [-200, -50], "scale": [4, 4], "components": [
                {"type": "MeshRenderer", "sprite": "editor_grid", "sortingOrder": -55},
                {"type": "BuildMap", "mapSizeX": grid_cells[0], "mapSizeY": grid_cells[1]}]},
            {"name": "Scenery", "children": [decor("Under", "square", 0, FLOOR_TOP - 52, 420, 80, "#7b4a29", -1)] +
                                            floor_pieces(False)},
            {"name": "ThumbnailBackground", "active": False, "children": sky_nodes()[:2]},
            {"name": "Level"},
        ]}


def scene_file(item_list):
    """content/scenes/Editor.json: the editor's world and screens, referring to each other by
    their paths from the scene's roots (docs/scenes.md)."""
    def fields(path, component, values):
        return {"path": path, "component": component, "fields": values}
    ui = "EditorUI/"
    return {
        "needs": ["EditorRun"],
        "preload": ["UI/PanelCreatMap", "UI/PanelBonusItem", "UI/PanelGridLevel",
                    "UI/LevelEntry", "UI/PanelMapname", "UI/PanelName", "Editor/Examples/ExampleMap1"],
        "objects": [
            editor_world(item_list),
            {"name": "EditorUI", "components": [{"type": "Canvas", "sortingOrder": 10}], "children": [
                {"prefab": "UI/PanelCreatMap", "overrides": [
                    fields(".", "UIPanelCreatMap", {"panelRealize": ui + "PanelMapname"})]},
                {"prefab": "UI/PanelBonusItem"},
                {"prefab": "UI/PanelGridLevel", "overrides": [
                    fields(".", "UIGirdLevel", {"panelNameLevel": ui + "PanelName", "canvas": "EditorUI"})]},
                {"prefab": "UI/PanelMapname", "overrides": [
                    fields(".", "UIPanelMapName", {"panelName": ui + "PanelName"})]},
                {"prefab": "UI/PanelName", "overrides": [
                    fields(".", "UIPanelName", {"uIGirdLevel": ui + "PanelGridLevel",
                                                "panelCreatMap": ui + "PanelCreatMap",
                                                "panelGridLevel": ui + "PanelGridLevel"})]},
            ]},
            {"name": "UIMainGame", "components": [
                {"type": "EditorHistory"}, {"type": "EditorKeys"},
                {"type": "UIMainGame", "panelGridLevel": ui + "PanelGridLevel", "panelCreateMap": ui + "PanelCreatMap",
                 "panelNameMap": ui + "PanelMapname", "panelName": ui + "PanelName",
                 "panelBonusItem": ui + "PanelBonusItem"}]},
        ]}


# ---------------- sprites ----------------

def sprites():
    s = {}
    # The grid's texture: 4 x 4 cells; the grid mesh shows its lower-left cell in every cell.
    cells = []
    for j in range(4):
        for i in range(4):
            cells.append({"box": [i * 64, j * 64, 64, 64], "fill": None, "outline": 1.5, "outlineColor": "#ffffff",
                          "opacity": 0.4})
    s["editor_grid"] = {"size": [256, 256], "shapes": [{"box": [0, 0, 256, 256], "fill": "#ffffff", "opacity": 0.04}]
                        + cells}
    s["editor_mask"] = {"size": [100, 100], "slice": 24, "shapes": [{"box": [0, 0, 100, 100], "radius": 22,
                                                                      "fill": "#ffffff"}]}
    s["editor_scale"] = {"size": [96, 96], "shapes": [
        {"circle": [48, 48, 44], "fill": "$line"}, {"circle": [48, 48, 38], "fill": "#2f8cff"},
        {"polygon": [[30, 66], [30, 44], [52, 66]], "fill": "#ffffff"},
        {"polygon": [[66, 30], [66, 52], [44, 30]], "fill": "#ffffff"},
        {"line": [[36, 60], [60, 36]], "width": 8, "fill": "#ffffff"}]}
    s["editor_rotate"] = {"size": [96, 96], "shapes": [
        {"circle": [48, 48, 44], "fill": "$line"}, {"circle": [48, 48, 38], "fill": "#ff9f1c"},
        {"arc": [48, 50, 22, 160, 420], "width": 9, "fill": "#ffffff"},
        {"polygon": [[52, 14], [74, 24], [54, 38]], "radius": 2, "fill": "#ffffff"}]}
    s["editor_corner"] = {"size": [64, 64], "shapes": [
        {"line": [[8, 56], [8, 8], [56, 8]], "width": 12, "fill": "$line"},
        {"line": [[8, 56], [8, 8], [56, 8]], "width": 6, "fill": "#ffffff"}]}
    teeth = []
    for i in range(8):
        x = i * 50
        teeth.append({"polygon": [[x + 3, 60], [x + 25, 4], [x + 47, 60]], "radius": 2,
                      "fill": {"linear": ["#eef2f6", "#8d97a3"]}, "outline": 5, "outlineColor": "$line"})
    s["spikes"] = {"size": [400, 80], "shapes": teeth + [
        {"box": [0, 54, 400, 26], "radius": 6, "fill": "#5d6875", "outline": 5, "outlineColor": "$line"}]}
    # A map's thumbnail before its first save: sky, hills and the floor.
    s["map_nopicture"] = {"size": [250, 250], "shapes": [
        {"box": [0, 0, 250, 250], "fill": {"linear": ["#9fd7ff", "#e6f5ff"]}},
        {"circle": [196, 58, 22], "fill": "#ffe066"},
        {"ellipse": [70, 200, 110, 60], "fill": "#8fcf6a"},
        {"ellipse": [200, 214, 100, 48], "fill": "#7cc257"},
        {"box": [0, 206, 250, 44], "fill": "#a86b3c"},
        {"box": [0, 200, 250, 12], "fill": "#5dbb3f"},
        {"box": [0, 0, 250, 250], "fill": None, "outline": 6, "outlineColor": "$line"}]}
    # The example maps' gallery pictures until the player saves them (example_picture.sh).
    s["ImageExample/Tumble Park"] = {"image": "example_tumble_park.png"}
    return {"colors": {"line": LINE}, "sprites": s}


def main():
    item_list = items()
    for it in item_list:
        write_prefab("Item/Item%d" % it.id, it.resource())
        write_prefab("Editor/Items/" + it.name, it.template())
    for k in range(7):
        write_prefab("Editor/Dolls/Doll%d" % k, editor_doll(k))
    write_prefab("Levels/MapLevel", map_level())
    with open(os.path.join(PREFABS, "..", "scenes", "Editor.json"), "w", encoding="utf-8") as f:
        from common import to_text
        f.write(to_text(scene_file(item_list)))
        f.write("\n")
    import examplemaps
    examplemaps.write(item_list)
    write_sprites("editor", sprites())


if __name__ == "__main__":
    main()
