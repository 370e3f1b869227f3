"""The example map written into a new player's saved maps on the first visit to the editor
(content/prefabs/Editor/Examples/ExampleMap1.json, written by editorgen.py): a doll on a high
ledge and a run of the palette's items below it, so the first launch already has something to
hit at any power. Every footprint keeps clear of the others (the map is playable as written).
"""
from common import write_prefab

NAME = "Tumble Park"

# (name, template, position, rotation, body scale); the floor's top is at y = 8.
OBJECTS = [
    ("Ledge", "Ground", (-30, 23.5), 0, None),
    ("LowSaw", "Saw", (-16, 15), 0, (1.5, 1.5)),
    ("Springboard", "Spring", (-8, 9.3), 25, None),
    ("BarrelLeft", "Barrel", (5, 8.75), 0, None),
    ("BarrelRight", "Barrel", (6.2, 8.75), 0, None),
    ("BarrelTop", "Barrel", (5.6, 10.25), 0, None),
    ("HighSaw", "Saw", (9, 20), 0, (1.3, 1.3)),
    ("BigBumper", "Bumper", (22, 12.5), 0, (1.2, 1.2)),
    ("Crate", "TNT", (27, 8.65), 0, None),
    ("Windmill", "Fan", (31, 17), 0, None),
    ("Hammer", "Piston", (47, 21), 0, None),
    ("SpikeBed", "Spikes", (52, 8.45), 0, (1.5, 1)),
    ("Geyser", "Steam", (59, 8.55), 0, None),
    ("Stopper", "Block", (42, 9.85), 0, (1.2, 1.2)),
    ("Rock", "Boulder", (74, 9.6), 0, None),
]
DOLL = ("TheDoll", "Editor/Dolls/Doll0", (-27, 26))


def example():
    children = [{"prefab": DOLL[1], "name": DOLL[0], "position": list(DOLL[2])}]
    for name, template, pos, rot, scale in OBJECTS:
        node = {"prefab": "Editor/Items/" + template, "name": name, "position": list(pos)}
        if rot:
            node["rotation"] = rot
        if scale:
            node["overrides"] = [{"path": "Body", "scale": list(scale)}]
        children.append(node)
    refs = [{"path": c["name"], "component": "ObjectChildren"} for c in children]
    return {"name": "ExampleMap1", "components": [{"type": "ExampleMap", "listObjectChildren": refs, "nameMap": NAME}],
            "children": children}


def write(item_list=None):
    write_prefab("Editor/Examples/ExampleMap1", example())
