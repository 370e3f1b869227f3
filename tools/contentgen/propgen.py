#!/usr/bin/env python3
"""Writes the hazard templates: the eight catalogue props (content/prefabs/Props/Prop0..7.json)
and the level's built-in hazards and projectiles (content/prefabs/Hazards/*.json).

The props stand in a prop slot (3 x 3 units, its centre where the template's root lands,
the ground 1.5 units below). Each is drawn with the sprites of content/sprites/hazards.json.
Where props share structure they are variants (docs/prefabs.md): both turrets of the turret
stand, and the barrel, saw and bumper props of the level's own barrel, saw and bumper.
Run from anywhere: python3 tools/contentgen/propgen.py
"""
from common import variant, write_prefab

# Draw order: behind the doll's near limbs (10 and up), in front of the level (0 to 3).
BACK, PROP, FRONT, PROJECTILE = 6, 8, 9, 16
# A prop's root lands on its slot's centre; the slot's floor is this far below it.
GROUND = -1.5

# The catalogue's props (content/catalogue/items.json): id, price, name.
CATALOGUE = {0: (1000, "Explosive Barrel"), 1: (150, "Boxing Glove"), 2: (1400, "Steam Vent"), 3: (400, "Saw"),
             4: (700, "Bumper"), 5: (2200, "Arrow Turret"), 6: (3200, "Blade Turret"), 7: (4500, "Arrow Shower")}


def sprite(name, sprite_name, pos=(0, 0), scale=1, order=PROP, rotation=0, color=None, **extra):
    node = {"name": name, "position": list(pos), "components": [{"type": "SpriteRenderer", "sprite": sprite_name, "sortingOrder": order}]}
    if scale != 1:
        node["scale"] = scale if isinstance(scale, (int, float)) else list(scale)
    if rotation:
        node["rotation"] = rotation
    if color:
        node["components"][0]["color"] = color
    node.update(extra)
    return node


def prop(pid):
    price, name = CATALOGUE[pid]
    return {"id": pid, "price": price, "itemName": name}


def write(path, node):
    write_prefab(path, node)


def write_variant(path, base_path, base, full):
    write_prefab(path, variant(base_path, base, full))


# ---------------- explosives ----------------

def explosive_fields(trigger=9, force=70, radius=4.5, shake=0.5):
    return {"type": "Explosive", "triggerForce": trigger, "blowForce": force, "blowRadius": radius,
            "shakeDuration": shake, "explosionClip": "explosion"}


def barrel(name, with_prop):
    comps = [{"type": "Rigidbody", "mass": 2.5, "angularDrag": 0.5},
             {"type": "BoxCollider", "size": [1.05, 1.45]}, explosive_fields()]
    if with_prop:
        comps.append({"type": "Prop", **prop(0)})
    return {"name": name, "components": comps,
            "children": [sprite("Body", "barrel", scale=1, order=PROP)]}


def tnt_crate():
    return {"name": "TNT", "components": [{"type": "Rigidbody", "mass": 2},
                                          {"type": "BoxCollider", "size": [1.2, 1.2]}, explosive_fields(8, 80, 5, 0.6)],
            "children": [sprite("Body", "tnt_crate", order=PROP)]}


# ---------------- boxing glove ----------------

def boxing_glove():
    # The box stands on the ground; the glove shoots out toward -x, where the doll comes from.
    glove = sprite("Glove", "boxing_glove", pos=(-0.55, GROUND + 0.8), order=FRONT)
    glove["components"].append({"type": "TweenPosition", "enabled": False, "from": [-0.55, GROUND + 0.8],
                                "to": [-2.0, GROUND + 0.8], "duration": 0.12, "curve": 5})
    glove["children"] = [sprite("Spring", "boxing_spring", pos=(1.0, 0), order=BACK)]
    return {"name": "Boxing Glove", "components": [
        {"type": "Boxing", **prop(1), "punchForce": 150, "glove": "Glove", "punchClip": "punch"},
        # Taller than the box: a rider's body meets it, not only the wheels under him.
        {"type": "BoxCollider", "size": [2.3, 3.0], "offset": [-0.45, GROUND + 1.5]}],
        "children": [sprite("Box", "boxing_box", pos=(0.35, GROUND + 0.7), order=PROP), glove]}


# ---------------- steam vent ----------------

def steam_vent():
    plume = {"name": "Plume", "position": [0, -1.0], "components": [{
        "type": "ParticleSystem", "looping": True, "playOnAwake": True, "duration": 1, "rateOverTime": 38,
        "lifetime": [0.8, 1.2], "speed": [8.5, 12], "size": [0.8, 1.3], "direction": [0, 1], "spread": 14,
        "radius": 0.6, "gravity": 0, "drag": 1.2, "rotation": [0, 360], "angularVelocity": [-90, 90],
        "sprite": "puff", "simulationSpace": 1, "maxParticles": 80, "sortingOrder": FRONT,
        "startColors": ["#ffffff", "#eef6fb", "#dfeaf2"], "sizeOverLife": [0.5, 1.4, 2.2],
        "colorOverLife": ["#ffffffee", "#ffffffaa", "#ffffff00"]}]}
    return {"name": "Steam Vent", "components": [
        {"type": "Steam", **prop(2), "windForce": 48, "hissClip": "steam_hiss"},
        {"type": "BoxCollider", "isTrigger": True, "size": [2.6, 12], "offset": [0, 4.8]}],
        "children": [sprite("Column", "steam_column", pos=(0, -1.1), scale=[1.5, 1.75], order=BACK), sprite("Vent", "steam_vent", pos=(0, -1.3), order=PROP), plume,
                     {"name": "Base", "position": [0, -1.25], "components": [{"type": "BoxCollider", "size": [1.8, 0.5]}]}]}


# ---------------- saw ----------------

def saw(name, with_prop, radius=1.2, torque=90):
    comps = [{"type": "Saw", "rotator": "Blade", "rotateSide": 0, "rotateSpeed": 540, "torqueHit": torque},
             {"type": "CircleCollider", "radius": radius}]
    if with_prop:
        comps.append({"type": "Prop", **prop(3)})
    return {"name": name, "components": comps,
            "children": [sprite("Post", "saw_post", pos=(0, 0), scale=1, order=BACK),
                         sprite("Blade", "saw_blade", scale=round(2 * radius / 2.36, 3), order=PROP)]}


# ---------------- bumper ----------------

def bumper(name, with_prop, radius=1.0, force=28):
    comps = [{"type": "BounceWhenHit", "force": force},
             {"type": "CircleCollider", "radius": radius, "material": {"bounciness": 0.3}}]
    if with_prop:
        comps.append({"type": "Prop", **prop(4)})
    return {"name": name, "components": comps,
            "children": [sprite("Body", "bumper_prop", scale=round(radius, 3), order=PROP)]}


# ---------------- turrets ----------------

def turret(kind):
    """A whole turret; kind None is the stand both turrets are variants of."""
    arrow = kind != "BladeTurret"
    pid = 5 if arrow else 6
    # The pedestal's sprite has its pivot 0.26 above its foot and its pin 0.84 above the pivot.
    base_y = GROUND + 0.26
    pin_y = base_y + 0.84
    aimer = sprite("Aimer", "crossbow" if arrow else "blade_launcher", pos=(0, pin_y), order=FRONT, rotation=180)
    # The barrel is far enough out to clear the pedestal whichever way the aimer turns.
    aimer["children"] = [{"name": "Barrel", "position": [1.45, 0]}]
    base = {"name": "Base", "position": [0, base_y], "components": [
        {"type": "SpriteRenderer", "sprite": "turret_base", "sortingOrder": PROP},
        {"type": "BoxCollider", "size": [1.6, 0.5], "offset": [0, 0.0]}]}
    comps = [{"type": "CircleCollider", "isTrigger": True, "radius": 16}]
    if kind:
        comps.append({"type": kind, **prop(pid), "arrowPrefab": {"prefab": "Hazards/Arrow" if arrow else "Hazards/Blade"},
                      "aimer": "Aimer", "barrel": "Aimer/Barrel", "arrowCount": 10 if arrow else 5,
                      "delayShoot": 0.22 if arrow else 0.45})
    name = "Turret Stand" if not kind else ("Arrow Turret" if arrow else "Blade Turret")
    return {"name": name, "components": comps, "children": [base, aimer]}


def arrow_shower():
    # The bows are a plate on the floor; they watch the column above them.
    bows = {"name": "Bows", "position": [0, GROUND + 0.25], "components": [
        {"type": "ArrowShower", "arrowPrefab": {"prefab": "Hazards/Arrow"}, "arrowCount": 8, "delayShoot": 0.12,
         "shootRange": 1.3},
        {"type": "BoxCollider", "isTrigger": True, "size": [3.4, 18], "offset": [0, 9.2]}],
        # Arrows waiting in three of the slots, so the plate reads as bows at a glance.
        "children": [sprite("Plate", "arrow_shower", order=PROP)] +
                    [sprite("Loaded%d" % i, "arrow_proj", pos=(x, 0.36), scale=0.6, rotation=90, order=BACK) for i, x in enumerate((-1.2, 0, 1.2))]}
    return {"name": "Arrow Shower", "components": [{"type": "Prop", **prop(7)}],
            "children": [bows, {"name": "Base", "position": [0, GROUND + 0.1],
                                "components": [{"type": "BoxCollider", "size": [3, 0.2]}]}]}


# ---------------- projectiles ----------------

def arrow():
    # The collider is a thin trigger along the shaft; the sprite's tip is at +x.
    return {"name": "Arrow", "components": [
        {"type": "Rigidbody", "isKinematic": True, "mass": 0.08, "useGravity": False},
        {"type": "BoxCollider", "isTrigger": True, "size": [0.5, 0.08], "offset": [0.3, 0]},
        {"type": "Arrow", "speed": 34, "shootClip": "arrow_shoot", "hitClip": "arrow_hit"}],
        "children": [sprite("Shaft", "arrow_proj", pos=(0, 0), order=PROJECTILE)]}


def blade():
    return {"name": "Blade", "components": [
        {"type": "Rigidbody", "isKinematic": True, "mass": 0.2, "useGravity": False},
        {"type": "CircleCollider", "isTrigger": True, "radius": 0.3},
        {"type": "ExplodingBlade", "speed": 24, "triggerForce": 40, "blowForce": 55, "blowRadius": 3.5,
         "shakeDuration": 0.4, "explosionClip": "explosion"}],
        "children": [{"name": "Spin", "components": [{"type": "SpriteRenderer", "sprite": "blade_proj", "sortingOrder": PROJECTILE},
                                                     {"type": "HazardSpinner", "degreesPerSecond": -900}]}]}


def meteor():
    glow = {"name": "Glow", "scale": 1.9, "components": [
        {"type": "SpriteRenderer", "sprite": "meteor_glow", "sortingOrder": PROP, "color": "#ffffffb0"}]}
    trail = {"name": "Trail", "components": [{"type": "TrailRenderer", "time": 0.45, "startWidth": 1.0, "endWidth": 0.05,
                                              "startColor": "#ff9a2eee", "endColor": "#ff4a1a00", "sprite": "soft",
                                              "additive": False, "minVertexDistance": 0.15, "sortingOrder": BACK}]}
    return {"name": "Meteor", "components": [
        {"type": "Rigidbody", "mass": 3, "drag": 0},
        {"type": "CircleCollider", "radius": 0.6},
        {"type": "Meteor", "triggerForce": 0, "blowForce": 45, "blowRadius": 4, "shakeDuration": 0.35,
         "explosionClip": "explosion"}],
        "children": [trail, glow, {"name": "Rock", "components": [
            {"type": "SpriteRenderer", "sprite": "meteor", "sortingOrder": FRONT},
            {"type": "HazardSpinner", "degreesPerSecond": 160}]}]}


def meteor_shower():
    return {"name": "Meteor Shower", "components": [
        {"type": "MeteorShower", "meteorPrefab": {"prefab": "Hazards/Meteor"}, "boundLeft": -18, "boundRight": 18,
         "numSpawn": 2, "activeSeconds": 8}]}


def piston():
    # Hung from above: the ram strokes down (against the housing's up) and back.
    return {"name": "Piston", "components": [
        {"type": "Piston", "mover": "Ram", "amount": 2.6, "time": 0.45, "delay": 0.1, "random": True},
        {"type": "BoxCollider", "size": [2, 1.2]}],
        "children": [
            {"name": "Ram", "position": [0, 0], "components": [
                {"type": "Rigidbody", "isKinematic": True, "mass": 20},
                {"type": "BoxCollider", "size": [1.8, 0.6], "offset": [0, -0.9]}],
             # The rod reaches back into the housing, so it never shows a gap at full stroke.
             "children": [sprite("Rod", "piston_rod", pos=(0, 0.8), scale=[0.8, 3.4], order=BACK),
                          sprite("Head", "piston_ram", pos=(0, -0.9), order=PROP)]},
            sprite("Housing", "piston_housing", order=FRONT)]}


def main():
    stand = turret(None)
    write("Hazards/TurretStand", stand)
    write_variant("Props/Prop5", "Hazards/TurretStand", stand, turret("ArrowTurret"))
    write_variant("Props/Prop6", "Hazards/TurretStand", stand, turret("BladeTurret"))

    for path, whole in (("Hazards/ExplosiveBarrel", barrel("Explosive Barrel", False)), ("Hazards/Saw", saw("Saw", False)),
                        ("Hazards/Bumper", bumper("Bumper", False))):
        write(path, whole)
    write_variant("Props/Prop0", "Hazards/ExplosiveBarrel", barrel("Explosive Barrel", False), barrel("Explosive Barrel", True))
    write_variant("Props/Prop3", "Hazards/Saw", saw("Saw", False), saw("Saw", True, radius=1.5, torque=160))
    write_variant("Props/Prop4", "Hazards/Bumper", bumper("Bumper", False), bumper("Bumper", True, radius=1.5, force=48))
    write("Props/Prop1", boxing_glove())
    write("Props/Prop2", steam_vent())
    write("Props/Prop7", arrow_shower())

    write("Hazards/Arrow", arrow())
    write("Hazards/Blade", blade())
    write("Hazards/Meteor", meteor())
    write("Hazards/MeteorShower", meteor_shower())
    write("Hazards/Piston", piston())
    write("Hazards/TNT", tnt_crate())


if __name__ == "__main__":
    main()
