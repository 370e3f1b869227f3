#!/usr/bin/env python3
"""Writes the doll templates: content/prefabs/Dolls/DollBase.json, one whole doll on the
shared skeleton of fourteen named parts, and Doll0..6.json, variants of it that carry
only what differs, plus the doll audio template.

Every doll has the same part names, hinge chain and limits; proportions, colours,
faces, accessories and the physics values that decide how it breaks differ per doll.
Each doll is built whole here and the variant is what differs from the base, so a
variant loads to exactly the tree the whole doll would.
Run from anywhere: python3 tools/contentgen/dollgen.py
`--whole DIR` writes the seven dolls whole to DIR/prefabs/Dolls/ instead (the content
test loads them next to the variants and compares the trees).
"""
import math
import sys

from common import LINE, r3, sprite_node as _sprite, variant, write_prefab

DOLL_LAYER = 8     # "Doll": parts do not collide with each other
GROUND_MASK = 1    # the guard's rays test the default layer (level geometry)
BONE = "#f4f1e6"
BASE = "Dolls/DollBase"

# Body masses. Nearly even on purpose: the launch gives every part near the arrow the
# same impulse, so even masses send the whole doll off together instead of flinging
# the light hands and feet ahead of it.
MASS = {"Hip": 1.3, "Spine": 1.2, "Chest": 1.3, "Head": 1.0, "Arm": 0.9, "Hand": 0.85,
        "Leg": 1.1, "Knee": 1.0, "Foot": 0.8}

# Hinge limits in degrees (the doll faces +x; positive turns swing a limb forward).
LIMITS = {
    "Spine": (-45, 30), "Chest": (-30, 20), "Head": (-45, 45),
    "RightArm": (-60, 180), "LeftArm": (-60, 180),
    "RightHand": (0, 150), "LeftHand": (0, 150),
    "RightLeg": (-40, 130), "LeftLeg": (-40, 130),
    "RightKnee": (-145, 0), "LeftKnee": (-145, 0),
    "RightFoot": (-30, 45), "LeftFoot": (-30, 45),
}


def sprite_node(name, sprite, pos, scale, color, order, rotation=0, active=True):
    return _sprite(name, sprite, pos, scale, order, color=color, rotation=rotation, active=active)


def part_node(name, pos, shape, mass, look, stump, extra_children=(), hinge=None, layer=DOLL_LAYER):
    """A body: collider, kinematic body (the pose animator moves it until the launch),
    its hinge, and the child layout the doll relies on: [0] the tinted skin, [1] its
    outline ("rrr", never tinted), [2] the stump marker where a torn neighbour bleeds,
    [3] the bone shown on a break, then anything else."""
    kind, dims = shape
    comps = [{"type": "Rigidbody", "mass": mass, "isKinematic": True, "angularDrag": 0.08}]
    if kind == "box":
        comps.append({"type": "BoxCollider", "size": [r3(dims[0]), r3(dims[1])],
                      "material": {"friction": 0.7, "bounciness": 0.05}})
        sx, sy, sprite = dims[0], dims[1], "rounded"
    elif kind == "capsule":
        comps.append({"type": "CapsuleCollider", "radius": r3(dims[0]), "height": r3(dims[1]), "direction": 1,
                      "material": {"friction": 0.7, "bounciness": 0.05}})
        sx, sy, sprite = dims[0] * 2, dims[1], "rounded"
    else:
        comps.append({"type": "CircleCollider", "radius": r3(dims[0]),
                      "material": {"friction": 0.6, "bounciness": 0.1}})
        sx = sy = dims[0] * 2
        sprite = "circle"
    if hinge:
        lo, hi = LIMITS[name]
        comps.append({"type": "HingeJoint", "connectedBody": hinge["to"],
                      "anchor": [r3(hinge["anchor"][0]), r3(hinge["anchor"][1])],
                      "useLimits": True, "limits": {"min": lo, "max": hi}})
    order = look["order"]
    pad = 0.07
    children = [
        sprite_node("Skin", sprite, (0, 0), (sx, sy), "#ffffff", order),
        sprite_node("rrr", sprite, (0, 0), (sx + pad, sy + pad), LINE, order - 1),
        {"name": "Stump", "position": [r3(stump[0]), r3(stump[1])]},
        # The "bone" sprite is 0.4 x 1.2 units.
        sprite_node("bone", "bone", (0, 0), (max(0.08, sx * 0.35) / 0.4, sy * 0.8 / 1.2), BONE, 14, active=False),
    ]
    children.extend(extra_children)
    return {"name": name, "layer": layer, "position": [r3(pos[0]), r3(pos[1])], "components": comps,
            "children": children}


def face(d, r):
    """Features on the head, all "rrr" so the hit flash leaves them alone."""
    eye = d.get("eye", 0.11)
    kids = [
        sprite_node("rrr", "circle", (0.14 * r / 0.3, 0.07 * r / 0.3), (eye * 1.6, eye * 1.6), "#ffffff", 6),
        sprite_node("rrr", "circle", (0.17 * r / 0.3, 0.07 * r / 0.3), (eye * 0.8, eye * 0.8), LINE, 7),
        sprite_node("rrr", "rounded", (0.16 * r / 0.3, -0.12 * r / 0.3), (d.get("mouth", 0.14), 0.04), LINE, 7,
                    rotation=d.get("mouthTilt", 0)),
    ]
    for acc in d.get("head", []):
        kids.append(sprite_node("rrr", acc["sprite"], acc["pos"], acc["scale"], acc["color"], acc.get("order", 8),
                                rotation=acc.get("rot", 0)))
    # The player's own face picture, shown only when one was captured.
    kids.append({"name": "CustomFace", "active": False,
                 "children": [sprite_node("Picture", "circle", (0, 0), (r * 1.9, r * 1.9), "#ffffff", 9)]})
    return kids


def skeleton(d):
    L, W, H = d["height"], d["girth"], d["headSize"]
    body, left, right = {"order": 5}, {"order": 0}, {"order": 10}
    hr = 0.3 * H
    head = part_node("Head", (0, 0.28 * L + 0.06 + hr), ("circle", (hr,)), MASS["Head"], body, (0, -hr),
                     extra_children=face(d, hr), hinge={"to": "Hip/Spine/Chest", "anchor": (0, -(hr + 0.06))})

    def arm(side, look, dx):
        hand = part_node(side + "Hand", (0, -0.55 * L), ("capsule", (0.09 * W, 0.54 * L)), MASS["Hand"], look,
                         (0, -0.25 * L),
                         extra_children=[{"name": "Holder", "position": [0, r3(-0.24 * L)]}]
                         + [sprite_node("rrr", "circle", (0, -0.3 * L), (0.2 * W, 0.2 * W), d["hands"],
                                        look["order"] + 1)],
                         hinge={"to": "Hip/Spine/Chest/" + side + "Arm", "anchor": (0, 0.25 * L)})
        return part_node(side + "Arm", (dx, -0.08 * L), ("capsule", (0.1 * W, 0.56 * L)), MASS["Arm"], look,
                         (0, -0.27 * L), extra_children=[hand],
                         hinge={"to": "Hip/Spine/Chest", "anchor": (0, 0.26 * L)})

    chest_extra = [head, arm("Right", right, 0.04), arm("Left", left, -0.04)]
    for acc in d.get("chest", []):
        chest_extra.append(sprite_node("rrr", acc["sprite"], acc["pos"], acc["scale"], acc["color"], acc.get("order", 6),
                                       rotation=acc.get("rot", 0)))
    chest = part_node("Chest", (0, 0.49 * L), ("box", (0.64 * W, 0.56 * L)), MASS["Chest"], body, (0, 0.24 * L),
                      extra_children=chest_extra, hinge={"to": "Hip/Spine", "anchor": (0, -0.28 * L)})
    spine = part_node("Spine", (0, 0.38 * L), ("box", (0.5 * W, 0.42 * L)), MASS["Spine"], body, (0, 0.2 * L),
                      extra_children=[chest], hinge={"to": "Hip", "anchor": (0, -0.21 * L)})

    def leg(side, look, dx):
        foot = part_node(side + "Foot", (0.1, -0.3 * L - 0.05), ("box", (0.38, 0.14)), MASS["Foot"], look, (0, 0),
                         extra_children=[sprite_node("rrr", "rounded", (0.02, 0), (0.42, 0.18), d["shoes"],
                                                     look["order"] + 1)],
                         hinge={"to": "Hip/" + side + "Leg/" + side + "Knee", "anchor": (-0.1, 0.05)})
        knee = part_node(side + "Knee", (0, -0.61 * L), ("capsule", (0.11 * W, 0.6 * L)), MASS["Knee"], look, (0, -0.29 * L),
                         extra_children=[foot], hinge={"to": "Hip/" + side + "Leg", "anchor": (0, 0.29 * L)})
        return part_node(side + "Leg", (dx * W, -0.47 * L), ("capsule", (0.13 * W, 0.62 * L)), MASS["Leg"], look,
                         (0, -0.3 * L), extra_children=[knee], hinge={"to": "Hip", "anchor": (0, 0.29 * L)})

    hip = part_node("Hip", (0, 0), ("box", (0.56 * W, 0.34 * L)), MASS["Hip"], body, (0, -0.15 * L),
                    extra_children=[spine, leg("Right", right, 0.06), leg("Left", left, -0.06),
                                    {"name": "Holder", "position": [0, r3(-0.12 * L)]}])
    return hip


def doll(i, d):
    L = d["height"]
    arrow_len = math.hypot(*d["arrow"])
    angle = math.degrees(math.atan2(d["arrow"][1], d["arrow"][0]))
    push_start = {
        "name": "PushStart", "position": [0, 0],
        "children": [sprite_node("Arrow", "arrow", (d["arrow"][0] * 0.5, d["arrow"][1] * 0.5),
                                 (arrow_len * 0.9, 0.9), "#ffd23f", 20, rotation=angle)],
    }
    tune = d["tune"]
    return {
        "name": "Doll%d" % i,
        "layer": DOLL_LAYER,
        "components": [
            {"type": "Doll", "mainColor": d["main"], "alterColor": d["alter"],
             "partBreakForce": tune["partBreakForce"], "partJointBreakForce": tune["partJointBreakForce"],
             "minDamage": tune["minDamage"], "pushForce": tune["pushForce"], "springForce": tune["springForce"],
             "flyDownPhaseTime": tune["flyDownPhaseTime"], "holderBreakForce": tune["holderBreakForce"],
             "relaxVelocity": 6, "groundLayer": GROUND_MASK,
             "pushStart": "PushStart", "pushEnd": "PushEnd",
             "Holders": ["Hip/Spine/Chest/RightArm/RightHand/Holder", "Hip/Spine/Chest/LeftArm/LeftHand/Holder",
                         "Hip/Holder"],
             "scream": "Scream", "ouch": "Ouch",
             # Each doll cries and screams in its own voice (tools/soundgen juice_sounds.inc).
             "ouchClip": "ouch_%d" % i, "screamClip": "scream_%d" % i,
             "bloodPrefab": {"prefab": "Dolls/BloodHit"}, "bloodTearPrefab": {"prefab": "Dolls/BloodJet"},
             "dollAudioPrefab": {"prefab": "Dolls/DollAudio"},
             "dollCustomFace": "Hip/Spine/Chest/Head/CustomFace",
             "dollFace": "Hip/Spine/Chest/Head/CustomFace/Picture"},
            {"type": "DollAnimator", "library": "Poses", "blendTime": 0.15},
            {"type": "DollAnima"},
        ],
        "children": [
            skeleton(d),
            push_start,
            {"name": "PushEnd", "position": [r3(d["arrow"][0]), r3(d["arrow"][1])]},
            {"name": "Scream", "components": [{"type": "AudioSource", "clip": "scream", "playOnAwake": False}]},
            {"name": "Ouch", "components": [{"type": "AudioSource", "clip": "ouch", "playOnAwake": False}]},
        ],
    }


def cap(color, y=0.2, w=0.62, h=0.22, order=8):
    return [{"sprite": "rounded", "pos": (0.0, y), "scale": (w, h), "color": color, "order": order}]


# Seven looks on one skeleton. "tune" holds the template values that decide how the
# doll scores: partBreakForce (damage above which a bone breaks), partJointBreakForce
# (hinge break force and torque: lower tears limbs sooner), minDamage (hits at or below
# are ignored), pushForce (launch strength along the arrow), springForce (how firmly it
# holds its behaviour poses), flyDownPhaseTime (flailing period) and holderBreakForce
# (grip strength on a vehicle: a hard crash or landing breaks it and throws the rider on,
# where a stronger grip kept the rider in a stopped vehicle).
DOLLS = [
    {"name": "Rookie", "main": "#3d8bfd", "alter": "#2a64c4", "hands": "#ffd2a6", "shoes": "#3b2a20",
     "height": 1.0, "girth": 1.0, "headSize": 1.0, "arrow": [2.3, 2.1],
     "head": cap("#ffd2a6", 0, 0.6, 0.6, 5) + cap("#5b3a24", 0.17, 0.56, 0.2),
     "tune": {"partBreakForce": 34, "partJointBreakForce": 7000, "minDamage": 6, "pushForce": 43.2,
              "springForce": 40, "flyDownPhaseTime": 0.9, "holderBreakForce": 1500}},
    {"name": "Crash Dummy", "main": "#f2c230", "alter": "#d9a91c", "hands": "#f2c230", "shoes": "#222222",
     "height": 1.02, "girth": 1.05, "headSize": 1.0, "arrow": [2.3, 2.1], "eye": 0.08, "mouth": 0.0001,
     "head": [{"sprite": "circle", "pos": (0.0, 0.0), "scale": (0.2, 0.2), "color": "#222222", "order": 8},
              {"sprite": "rounded", "pos": (0.0, 0.0), "scale": (0.58, 0.05), "color": "#222222", "order": 8}],
     "chest": [{"sprite": "circle", "pos": (0.1, 0.05), "scale": (0.22, 0.22), "color": "#222222"}],
     "tune": {"partBreakForce": 34, "partJointBreakForce": 7400, "minDamage": 5, "pushForce": 47.2,
              "springForce": 35, "flyDownPhaseTime": 1.0, "holderBreakForce": 1700}},
    {"name": "Stuntman", "main": "#e23b3b", "alter": "#b32626", "hands": "#ffffff", "shoes": "#111111",
     "height": 1.05, "girth": 0.95, "headSize": 0.95, "arrow": [2.3, 2.1],
     "head": cap("#e23b3b", 0.05, 0.64, 0.46, 8) + [{"sprite": "rounded", "pos": (0.12, 0.05), "scale": (0.3, 0.12),
                                                    "color": "#9fd8ff", "order": 9}],
     "tune": {"partBreakForce": 33, "partJointBreakForce": 7000, "minDamage": 5, "pushForce": 47.7,
              "springForce": 45, "flyDownPhaseTime": 0.8, "holderBreakForce": 1800}},
    {"name": "Daredevil", "main": "#ffffff", "alter": "#2b59c3", "hands": "#e23b3b", "shoes": "#e23b3b",
     "height": 0.98, "girth": 1.0, "headSize": 1.05, "arrow": [2.3, 2.1],
     "head": [{"sprite": "star", "pos": (-0.05, 0.25), "scale": (0.3, 0.3), "color": "#e23b3b", "order": 8}],
     "chest": [{"sprite": "star", "pos": (0.05, 0.05), "scale": (0.3, 0.3), "color": "#2b59c3"}],
     "tune": {"partBreakForce": 32, "partJointBreakForce": 6600, "minDamage": 5, "pushForce": 50,
              "springForce": 42, "flyDownPhaseTime": 0.85, "holderBreakForce": 1600}},
    {"name": "Astronaut", "main": "#e8ecf2", "alter": "#c3cad6", "hands": "#ff8c1a", "shoes": "#8a93a3",
     "height": 1.0, "girth": 1.15, "headSize": 1.15, "arrow": [2.3, 2.1], "eye": 0.09,
     "head": [{"sprite": "circle", "pos": (0.06, 0.0), "scale": (0.5, 0.44), "color": "#1c3f66", "order": 8},
              {"sprite": "circle", "pos": (0.12, 0.08), "scale": (0.12, 0.1), "color": "#9fd8ff", "order": 9}],
     "chest": [{"sprite": "rounded", "pos": (-0.3, 0.0), "scale": (0.22, 0.5), "color": "#8a93a3", "order": 4}],
     "tune": {"partBreakForce": 31, "partJointBreakForce": 6200, "minDamage": 5, "pushForce": 52.2,
              "springForce": 38, "flyDownPhaseTime": 1.2, "holderBreakForce": 2000}},
    {"name": "Knight", "main": "#9aa5b1", "alter": "#737d88", "hands": "#5d6670", "shoes": "#5d6670",
     "height": 0.97, "girth": 1.2, "headSize": 1.05, "arrow": [2.3, 2.1], "eye": 0.07,
     "head": [{"sprite": "rounded", "pos": (0.0, 0.02), "scale": (0.66, 0.66), "color": "#9aa5b1", "order": 8},
              {"sprite": "rounded", "pos": (0.12, 0.05), "scale": (0.34, 0.06), "color": "#1c2530", "order": 9},
              {"sprite": "triangle", "pos": (-0.05, 0.38), "scale": (0.16, 0.22), "color": "#e23b3b", "order": 9}],
     "chest": [{"sprite": "rounded", "pos": (0.0, -0.05), "scale": (0.5, 0.36), "color": "#f2c230", "order": 6}],
     "tune": {"partBreakForce": 30, "partJointBreakForce": 5800, "minDamage": 4, "pushForce": 56.7,
              "springForce": 50, "flyDownPhaseTime": 1.1, "holderBreakForce": 2500}},
    {"name": "Zombie", "main": "#7fbf4d", "alter": "#5d9634", "hands": "#7fbf4d", "shoes": "#4a3b2a",
     "height": 1.03, "girth": 0.9, "headSize": 0.95, "arrow": [2.3, 2.1], "eye": 0.13, "mouthTilt": -12,
     "head": [{"sprite": "rounded", "pos": (-0.08, 0.2), "scale": (0.3, 0.14), "color": "#3f2f1f", "order": 8, "rot": 15}],
     "chest": [{"sprite": "rounded", "pos": (0.05, -0.1), "scale": (0.4, 0.12), "color": "#6e2a2a", "rot": -20}],
     "tune": {"partBreakForce": 27, "partJointBreakForce": 4400, "minDamage": 4, "pushForce": 60.3,
              "springForce": 30, "flyDownPhaseTime": 0.7, "holderBreakForce": 1300}},
]


def audio_template():
    return {"name": "DollAudio", "children": [
        {"name": "Hit", "components": [{"type": "AudioSource", "clip": "hit", "playOnAwake": False, "volume": 0.8}]},
        {"name": "BoneBreak",
         "components": [{"type": "AudioSource", "clip": "bone_crack", "playOnAwake": False}]},
    ]}


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--whole":
        for i, d in enumerate(DOLLS):
            write_prefab("Dolls/Doll%d" % i, doll(i, d), root=sys.argv[2])
        return
    base = doll(0, DOLLS[0])
    base["name"] = "DollBase"
    write_prefab(BASE, base)
    for i, d in enumerate(DOLLS):
        write_prefab("Dolls/Doll%d" % i, variant(BASE, base, doll(i, d)))
    write_prefab("Dolls/DollAudio", audio_template())


if __name__ == "__main__":
    main()
