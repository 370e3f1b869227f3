"""Shared pieces of the content generators (dollgen.py, levelgen.py): where prefabs go,
how they are written, the sprite node every generator dresses things with, and the
differ that turns a full object tree into a variant of a base (docs/prefabs.md).
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
PREFABS = os.path.join(ROOT, "content", "prefabs")
LINE = "#1c2530"   # outline colour of dolls and level pieces


def r3(v):
    return round(v, 4)


def sprite_node(name, sprite, pos, scale, order, color=None, rotation=0, active=True):
    """A child object that only shows a sprite: unit quad scaled to `scale`."""
    comp = {"type": "SpriteRenderer", "sprite": sprite}
    if color:
        comp["color"] = color
    comp["sortingOrder"] = order
    node = {"name": name, "position": [r3(pos[0]), r3(pos[1])], "scale": [r3(scale[0]), r3(scale[1])],
            "components": [comp]}
    if rotation:
        node["rotation"] = r3(rotation)
    if not active:
        node["active"] = False
    return node


def to_text(v, width=100, depth=0):
    """JSON with anything that fits in `width` columns on one line, the rest indented by one
    space a level: vectors, colours and small edits stay readable at a glance."""
    flat = json.dumps(v, ensure_ascii=False)
    if len(flat) + depth <= width or not isinstance(v, (list, dict)) or not v:
        return flat
    pad = " " * (depth + 1)
    if isinstance(v, list):
        items = [pad + to_text(e, width, depth + 1) for e in v]
        return "[\n" + ",\n".join(items) + "\n" + " " * depth + "]"
    items = [pad + json.dumps(k, ensure_ascii=False) + ": " + to_text(e, width, depth + 1) for k, e in v.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * depth + "}"


def write_prefab(path, doc, root=None):
    """Writes <root or content>/prefabs/<path>.json."""
    out = os.path.join(root, "prefabs", path + ".json") if root else os.path.join(PREFABS, path + ".json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        f.write(to_text(doc))
        f.write("\n")


# ---- variants ----

HEADER_DEFAULTS = {"name": "GameObject", "tag": "Untagged", "layer": 0, "active": True,
                   "position": [0, 0], "rotation": 0, "scale": 1}


def _vec3(v, fill):
    if isinstance(v, (int, float)):
        return [v, v, v]
    v = list(v)
    return v + [fill] * (3 - len(v))


def _header(node, key):
    v = node.get(key, HEADER_DEFAULTS[key])
    if key == "position":
        return _vec3(v, 0)
    if key == "scale":
        return _vec3(v, 1)
    return v


def _segments(children):
    """The path segment of each child: its name, or name[k] for the k-th of a repeated name."""
    seen = {}
    out = []
    for c in children:
        n = c.get("name", HEADER_DEFAULTS["name"])
        k = seen.get(n, 0)
        seen[n] = k + 1
        out.append(n if k == 0 else "%s[%d]" % (n, k))
    return out


def _align(a, b):
    """Pairs of indices matching children by name in order (longest common subsequence)."""
    na = [c.get("name", "GameObject") for c in a]
    nb = [c.get("name", "GameObject") for c in b]
    L = [[0] * (len(nb) + 1) for _ in range(len(na) + 1)]
    for i in range(len(na) - 1, -1, -1):
        for j in range(len(nb) - 1, -1, -1):
            L[i][j] = L[i + 1][j + 1] + 1 if na[i] == nb[j] else max(L[i + 1][j], L[i][j + 1])
    pairs, i, j = [], 0, 0
    while i < len(na) and j < len(nb):
        if na[i] == nb[j] and L[i][j] == L[i + 1][j + 1] + 1:
            pairs.append((i, j))
            i, j = i + 1, j + 1
        elif L[i + 1][j] >= L[i][j + 1]:
            i += 1
        else:
            j += 1
    return pairs


class VariantError(Exception):
    pass


def _join(path, seg):
    return seg if path == "." else path + "/" + seg


def _diff_node(base, full, path, out, header_target):
    for key in ("name", "tag", "layer", "active", "position", "rotation", "scale"):
        if _header(base, key) != _header(full, key):
            header_target[key] = full.get(key, HEADER_DEFAULTS[key])

    bc, fc = base.get("components", []), full.get("components", [])
    if len(fc) < len(bc):
        raise VariantError("%s: a variant cannot remove components" % path)
    seen = {}
    for i, (b, f) in enumerate(zip(bc, fc)):
        if b["type"] != f["type"]:
            raise VariantError("%s: component %d is %s in the base, %s here" % (path, i, b["type"], f["type"]))
        k = seen.get(b["type"], 0)
        seen[b["type"]] = k + 1
        fields = {}
        for name in set(b) | set(f):
            if name == "type":
                continue
            if name not in f and name != "enabled":
                raise VariantError("%s: %s.%s is set in the base only" % (path, b["type"], name))
            bv, fv = b.get(name, True if name == "enabled" else None), f.get(name, True)
            if bv != fv:
                fields[name] = fv
        if fields:
            o = {"path": path, "component": b["type"]}
            if k:
                o["index"] = k
            o["fields"] = dict(sorted(fields.items()))
            out["overrides"].append(o)
    if len(fc) > len(bc):
        out["addComponents"].append({"path": path, "components": fc[len(bc):]})

    bk, fk = base.get("children", []), full.get("children", [])
    segs = _segments(bk)
    pairs = _align(bk, fk)
    matched_b = {i for i, _ in pairs}
    matched_f = {j for _, j in pairs}
    for i, b in enumerate(bk):
        if i not in matched_b:
            out["removeChildren"].append(_join(path, segs[i]))
    for i, j in pairs:
        child_header = {}
        _diff_node(bk[i], fk[j], _join(path, segs[i]), out, child_header)
        if child_header:
            out["overrides"].insert(0, dict({"path": _join(path, segs[i])}, **child_header))
    j = 0
    while j < len(fk):
        if j in matched_f:
            j += 1
            continue
        start = j
        while j < len(fk) and j not in matched_f:
            j += 1
        entry = {"path": path}
        if j < len(fk):
            entry["index"] = start
        entry["children"] = fk[start:j]
        out["addChildren"].append(entry)


def variant(base_path, base, full):
    """The variant of `base` (prefab path `base_path`) that loads to the same tree as `full`."""
    out = {"overrides": [], "addComponents": [], "addChildren": [], "removeChildren": []}
    header = {}
    _diff_node(base, full, ".", out, header)
    # Header changes come out in tree order, each before the component edits of the same object.
    ordered = []
    by_path = {}
    for o in out["overrides"]:
        by_path.setdefault(o["path"], []).append(o)
    order = []
    for o in _walk_paths(base):
        order.append(o)
    for p in order:
        ordered += sorted(by_path.pop(p, []), key=lambda o: "component" in o)
    doc = {"prefab": base_path}
    doc.update(header)
    for key in ("removeChildren", "overrides", "addComponents", "addChildren"):
        if key == "overrides" and ordered:
            doc[key] = ordered
        elif key != "overrides" and out[key]:
            doc[key] = out[key]
    return doc


def _walk_paths(node, path="."):
    yield path
    kids = node.get("children", [])
    for seg, kid in zip(_segments(kids), kids):
        yield from _walk_paths(kid, _join(path, seg))


# ---- level pieces (levelgen.py) ----

SPRITES = os.path.join(ROOT, "content", "sprites")
PROP_SLOT_LAYER = 10   # "PropSlot": what a tap in prop placement casts against


def write_sprites(name, doc):
    """Writes content/sprites/<name>.json."""
    with open(os.path.join(SPRITES, name + ".json"), "w", encoding="utf-8") as f:
        f.write(to_text(doc))
        f.write("\n")


def prefab_exists(path):
    return os.path.exists(os.path.join(PREFABS, path + ".json"))


def decor(name, sprite, x, y, sx, sy, color=None, order=-20, rot=0):
    """A scenery sprite: no collider, drawn behind the pieces unless `order` says."""
    return sprite_node(name, sprite, (x, y), (sx, sy), order, color=color, rotation=rot)


def tiles(w, h, sprite, order=2, color=None):
    """Square-ish tiles of one sprite laid along the long side of a unit box scaled (w, h):
    one huge quad alone shows pin-holes along its diagonal."""
    out = []
    if w >= h:
        n = max(1, round(w / h))
        for i in range(n):
            out.append(sprite_node("Tile%d" % i, sprite, ((i + 0.5) / n - 0.5, 0), (1.01 / n, 1), order, color))
    else:
        n = max(1, round(h / w))
        for i in range(n):
            out.append(sprite_node("Tile%d" % i, sprite, (0, (i + 0.5) / n - 0.5), (1, 1.01 / n), order, color))
    return out


def grid(w, h, sprite, cell, order=1, color=None):
    """Tiles of about `cell` units in rows and columns over a unit box scaled (w, h); a big
    piece takes bigger tiles, at most about 120, so a level copy stays quick to make."""
    cell = max(cell, math.sqrt(w * h / 120))
    nx, ny = max(1, round(w / cell)), max(1, round(h / cell))
    out = []
    for j in range(ny):
        for i in range(nx):
            out.append(sprite_node("Tile%d" % (j * nx + i), sprite, ((i + 0.5) / nx - 0.5, (j + 0.5) / ny - 0.5),
                                   (1.01 / nx, 1.01 / ny), order, color))
    return out


def top_strip(w, h, sprite, thick=0.7, order=2):
    """A band of a strip sprite (0.4 units tall per unit wide) along the top of a unit box
    scaled (w, h), in pieces about 4 units long (one long strip draws with seams)."""
    n = max(1, round(w / 4))
    return [sprite_node("Top%d" % i, sprite, ((i + 0.5) / n - 0.5, 0.5 - thick / (2 * h)),
                        (1.02 / n, thick / (0.4 * h)), order) for i in range(n)]


# How each kind of solid piece is dressed: the tile sprite over its body (tinted by
# `color` when given), the strip along its top, if any, and for patterned bodies
# (windows, panels, blocks) the size of a grid cell, so the pattern keeps its scale.
LOOKS = {
    "ground": ("earth", "grass_strip", None),
    "rock": ("rock_body", "rock_top", None),
    "sand": ("sandstone", "sand_top", None),
    "metal": ("metal_panel", "metal_top", 3),
    "concrete": ("concrete", "roof_top", 4),
    "facade": ("facade", "roof_top", 4),
    "coal": ("coal_rock", "coal_top", 5),
    "planks": ("planks", None, 3),
    "bricks": ("bricks", None, 2.5),
    "crate": ("crate", None, None),
    "hazard": ("hazard", None, None),
    "girder": ("girder", None, None),
    "stone": ("stone_block", None, 1.7),
    "paving": ("paving", "paving_top", 3),
    "hull": ("hull", "hull_top", None),
    "lava": ("lava", None, None),
}


def box(name, cx, cy, w, h, rot=0, look="ground", bounce=0.05, friction=0.8, dust=65, ground=True, color=None):
    """A static box: collider, the ground marker, its look and a dark rim behind it.
    The look sits on child sprites: the level tints only a ground object's own sprite."""
    comps = [{"type": "BoxCollider", "size": [1, 1], "material": {"friction": friction, "bounciness": bounce}}]
    if ground:
        comps.append({"type": "Ground", "minForceToParticle": dust})
    children = [{"name": "Rim", "scale": [r3(1 + 0.16 / w), r3(1 + 0.16 / h)],
                 "components": [{"type": "SpriteRenderer", "sprite": "square", "color": LINE, "sortingOrder": 0}]}]
    if look == "plank":
        children.append(sprite_node("Plank", "plank", (0, 0), (1, 1 / 0.4 if h < 1.5 else 1), 2))
    else:
        tile, top, cell = LOOKS[look]
        children += grid(w, h, tile, cell, 1, color) if cell else tiles(w, h, tile, 1, color)
        if top:
            children += top_strip(w, h, top)
    node = {"name": name, "position": [r3(cx), r3(cy)], "scale": [r3(w), r3(h)], "components": comps,
            "children": children}
    if rot:
        node["rotation"] = r3(rot)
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


def strip_along(name, sprite, a, b, thick, inside, order=2):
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
    return sprite_node(name, sprite, (mx + nx * thick / 2, my + ny * thick / 2), (length + 0.1, thick / 0.4),
                       order, rotation=math.degrees(math.atan2(dy, dx)))


def polygon(name, points, color, strips=(), bounce=0.05, friction=0.8):
    """A static convex polygon: collider, ground marker, a mesh, a rim mesh and strips
    (grass, rock or planks) along chosen edges: (sprite, from index, to index, thickness)."""
    pts = [[r3(x), r3(y)] for x, y in points]
    rim = [[r3(x), r3(y), 0] for x, y in grow(points, 0.12)]
    children = [{"name": "Rim", "components": [
        {"type": "MeshRenderer", "color": LINE, "sortingOrder": 0, "vertices": rim, "triangles": fan(pts)}]}]
    centre = (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))
    for i, (sprite, a, b, thick) in enumerate(strips):
        children.append(strip_along("Strip%d" % i, sprite, points[a], points[b], thick, centre))
    return {"name": name, "components": [
        {"type": "PolygonCollider", "points": pts, "material": {"friction": friction, "bounciness": bounce}},
        {"type": "Ground"},
        {"type": "MeshRenderer", "color": color, "sortingOrder": 1,
         "vertices": [[x, y, 0] for x, y in pts], "triangles": fan(pts)},
    ], "children": children}


def kicker(name, x0, top, length, angle, color, strip="plank", bottom=None, pieces=4):
    """A ramp that bends up from the flat at (x0, top) to `angle` degrees over `length`
    units, in `pieces` convex pieces whose slopes grow evenly: a wheel meets no sharp kink
    (a straight ramp's corner stops a bike dead at speed). Returns the pieces."""
    bottom = top - 1.2 if bottom is None else bottom
    out = []
    # It starts a hair below the surface it rises from: a corner flush with that surface
    # is one a wheel catches on (Box2D meets the two shapes' edges separately).
    x, y = x0 - 0.1, top - 0.03
    step = length / pieces
    for i in range(pieces):
        a = math.radians(angle * (i + 1) / pieces)
        nx, ny = x + step * math.cos(a), y + step * math.sin(a)
        pts = [(x, y), (x, bottom), (nx, bottom), (nx, ny)]
        out.append(polygon("%s%d" % (name, i), pts, color, strips=[(strip, 0, 3, 0.4)]))
        x, y = nx, ny
    return out


def peg(name, x, y, r, color, bounce=0.35):
    """A round static post the doll bounces off."""
    return {"name": name, "position": [r3(x), r3(y)], "components": [
        {"type": "CircleCollider", "radius": 0.5, "material": {"friction": 0.5, "bounciness": bounce}},
        {"type": "Ground"},
    ], "scale": [r3(r * 2), r3(r * 2)], "children": [
        sprite_node("Body", "bumper", (0, 0), (1, 1), 2, color),
        {"name": "Rim", "scale": [1.1, 1.1], "components": [
            {"type": "SpriteRenderer", "sprite": "circle", "color": LINE, "sortingOrder": 1}]}]}


def slot(name, x, y, path):
    """A prop slot: hidden until prop placement, then an outlined plus that pulses and
    is tapped to choose a prop. 4 x 4 units. `path` is the slot's path from the prefab
    root (references name objects from there)."""
    return {"name": name, "position": [r3(x), r3(y)], "layer": PROP_SLOT_LAYER, "scale": [4, 4], "components": [
        {"type": "PropPlacer", "pulse": path + "/Look"},
        {"type": "BoxCollider", "size": [1, 1], "isTrigger": True},
    ], "children": [
        sprite_node("Look", "prop_slot", (0, 0), (0.5, 0.5), 30),
    ]}


def placed(prefab, name, x, y, rot=0, scale=None):
    """A copy of another template (a hazard) standing in the level."""
    node = {"prefab": prefab, "name": name, "position": [r3(x), r3(y)]}
    if rot:
        node["rotation"] = r3(rot)
    if scale is not None:
        node["scale"] = scale
    return node
