"""Shared pieces of the content generators (dollgen.py, levelgen.py): where prefabs go,
how they are written, the sprite node every generator dresses things with, and the
differ that turns a full object tree into a variant of a base (docs/prefabs.md).
"""
import json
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
