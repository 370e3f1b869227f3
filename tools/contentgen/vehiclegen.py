#!/usr/bin/env python3
"""Writes the eleven vehicle templates (content/prefabs/Vehicles/Vehicle0..10.json), the
vehicle audio template and the three kit templates (content/prefabs/Kits/Kit0..2.json).

The cars share one structure and so do the bikes: Vehicles/CarBase is one whole car (the
Old Car) and Vehicles/BikeBase one whole bike (the Sport Bike); the Old Car, Fashion Car,
School Bus and Armored Car are variants of the first, the Bicycle, Sport Bike and
Motorbike of the second. Each is built whole here and its variant is what differs from
the base, so it loads to exactly the tree the whole vehicle would. The four special
vehicles have shapes of their own and are written whole.

`--whole DIR` writes every vehicle whole to DIR/prefabs/Vehicles/ instead (the content
test loads them next to the variants and compares the trees).

Coordinates are relative to the vehicle's root, which the level puts at its vehicle
spawn, where the rider's hip also stands; the launch deck's top is 2.5 below it.
Every vehicle follows one layout:

  Root (the Vehicle component)
    Body        the chassis: first part (engine sound, the push of the special
                vehicles), core; its colliders sit clear of the rider's legs
      ...Wheel  hinge to the body (a motor drives it at the launch); core
      Cabin     fixed to the body: the upper works; core, so losing it stops the engine
        trim    doors, windows, bumpers, seats, lamps, a gun barrel: under the cabin (so
                not core), welded to the body, the parts that fly off; on the
                "VehicleTrim" layer, which meets the level but neither the rider nor the
                rest of the vehicle. The welds hold on the heavy body, not the light
                cabin: a cabin carrying a dozen welds shakes itself apart at rest in
                Box2D's solver (the School Bus and Armored Car did)

Wheel motors turn clockwise (a negative target velocity) to drive toward +x, into
the level.

Run from anywhere: python3 tools/contentgen/vehiclegen.py (or build the `vehicles` target).
"""
import math
import sys

from common import LINE, r3, variant, write_prefab

VEHICLE_LAYER = 9
TRIM_LAYER = 11
DOLL_LAYER = 8
GROUND = -2.5  # the deck's top, below the root
PAD = 0.07     # outline width around a shape


def v2(p):
    return [r3(p[0]), r3(p[1])]


class Shape:
    """One visual: a fill drawn over an outline of the same sprite a little larger."""

    def __init__(self, sprite, pos, size, color, order, rot=0, outline=True):
        self.sprite, self.pos, self.size, self.color = sprite, pos, size, color
        self.order, self.rot, self.outline = order, rot, outline


def sprite_nodes(shapes, origin):
    out = []
    for s in shapes:
        local = (s.pos[0] - origin[0], s.pos[1] - origin[1])
        def node(name, size, color, order):
            n = {"name": name, "position": v2(local), "scale": v2(size),
                 "components": [{"type": "SpriteRenderer", "sprite": s.sprite, "color": color, "sortingOrder": order}]}
            if s.rot:
                n["rotation"] = r3(s.rot)
            return n
        if s.outline:
            out.append(node("Line", (s.size[0] + PAD, s.size[1] + PAD), LINE, s.order - 1))
        out.append(node("Look", s.size, s.color, s.order))
    return out


def collider(c, origin, material):
    kind = c[0]
    if kind == "box":
        _, cx, cy, w, h = c
        return {"type": "BoxCollider", "size": [r3(w), r3(h)], "offset": v2((cx - origin[0], cy - origin[1])),
                "material": material}
    if kind == "circle":
        _, cx, cy, r = c
        d = {"type": "CircleCollider", "radius": r3(r), "material": material}
        if (cx, cy) != tuple(origin):
            d["offset"] = v2((cx - origin[0], cy - origin[1]))
        return d
    if kind == "poly":
        return {"type": "PolygonCollider", "points": [v2((x - origin[0], y - origin[1])) for x, y in c[1]],
                "material": material}
    raise ValueError(kind)


class Part:
    def __init__(self, name, pos, mass, colliders=(), shapes=(), joint=None, layer=VEHICLE_LAYER,
                 friction=0.8, bounce=0.1, kinematic=True, tag=None, extra=(), drag=0.0):
        self.name, self.pos, self.mass = name, pos, mass
        self.colliders, self.shapes, self.joint = list(colliders), list(shapes), joint
        self.layer, self.friction, self.bounce, self.kinematic, self.tag = layer, friction, bounce, kinematic, tag
        self.children, self.extra, self.drag = [], list(extra), drag

    def add(self, *parts):
        self.children.extend(parts)
        return self


def build(part, parent_pos, path):
    """The prefab node of a part at its place under its parent (positions are given
    relative to the root; nodes carry them relative to their parent)."""
    material = {"friction": part.friction, "bounciness": part.bounce}
    comps = []
    if part.mass is not None:
        rb = {"type": "Rigidbody", "mass": part.mass, "isKinematic": part.kinematic, "angularDrag": 0.1}
        if part.drag:
            rb["drag"] = part.drag
        comps.append(rb)
    comps += [collider(c, part.pos, material) for c in part.colliders]
    if part.joint:
        kind, to, anchor = part.joint
        j = {"type": kind, "connectedBody": to, "anchor": v2((anchor[0] - part.pos[0], anchor[1] - part.pos[1]))}
        comps.append(j)
    comps += part.extra
    me = path + "/" + part.name if path else part.name
    node = {"name": part.name, "layer": part.layer, "position": v2((part.pos[0] - parent_pos[0], part.pos[1] - parent_pos[1])),
            "components": comps,
            "children": sprite_nodes(part.shapes, part.pos) + [build(c, part.pos, me) for c in part.children]}
    if part.tag:
        node["tag"] = part.tag
    return node


# ---------------- building blocks ----------------

def wheel(name, x, r, mass, body="Body", sprite="wheel", friction=1.2, order=16):
    y = GROUND + r + 0.03
    return Part(name, (x, y), mass, [("circle", x, y, r)],
                [Shape(sprite, (x, y), (2 * r, 2 * r), "#ffffff", order, outline=False)],
                joint=("HingeJoint", body, (x, y)), friction=friction, bounce=0.15)


def trim(name, pos, mass, size, color, order, cabin="Body", sprite="rounded", rot=0, more=(), collider_size=None):
    cw, ch = collider_size or size
    return Part(name, pos, mass, [("box", pos[0], pos[1], cw, ch)],
                [Shape(sprite, pos, size, color, order, rot)] + list(more),
                joint=("FixedJoint", cabin, pos), layer=TRIM_LAYER, friction=0.6, bounce=0.2)


def window(name, pos, size, mass=0.6, cabin="Body", order=13):
    return Part(name, pos, mass, [("box", pos[0], pos[1], size[0], size[1])],
                [Shape("window", pos, size, "#ffffff", order, outline=False)],
                joint=("FixedJoint", cabin, pos), layer=TRIM_LAYER, friction=0.4, bounce=0.3)


def engine_audio(clip):
    return {"type": "AudioSource", "clip": clip, "loop": True, "playOnAwake": False, "volume": 0.55}


def vehicle_root(i, kind, fields, body):
    comp = {"type": kind, "id": i, "vehicleAudioPrefab": {"prefab": "Vehicles/VehicleAudio"}}
    comp.update(fields)
    return {"name": "Vehicle%d" % i, "components": [comp], "children": [build(body, (0, 0), "")]}


# Car-like vehicles share this chassis: colliders below and behind the seated rider,
# the hood in front of the feet. The rider's thighs run forward from the hip at
# y -0.47, shins hang from x 0.67 to the feet at y -0.9; hands reach (0.75, 0.45).
def car(i, name, *, length, front, rear, r, color, dark, cabin_color, glass, prefix, fields, mass,
        wheel_mass=1.6, extra_trim=(), roof=True, engine="engine_loop", tall=0.0, wheels=None, hood_h=0.55,
        enclosed=False, roof_rear=None):
    floor_top = -1.05
    body_bottom = GROUND + r + 0.15
    body = Part("Body", (0, (floor_top + body_bottom) / 2), mass,
                [("box", (front - rear) / 2, (floor_top + body_bottom) / 2, front + rear, floor_top - body_bottom),
                 ("box", -0.15, -0.84, 0.9, 0.42),                                   # the seat
                 ("box", front - 0.5, floor_top + hood_h / 2, 0.9, hood_h)],        # the hood
                [Shape("rounded", ((front - rear) / 2, (floor_top + body_bottom) / 2), (front + rear, floor_top - body_bottom + 0.02), dark, 14),
                 Shape("rounded", (-0.15, -0.8), (0.95, 0.5), "#5a3b2a", 3),
                 Shape("rounded", (-0.55, -0.25), (0.25, 1.1), "#5a3b2a", 3, rot=-8)],
                extra=[engine_audio(engine)])
    xs = wheels if wheels else [front - r - 0.25, -rear + r + 0.25]
    for k, x in enumerate(xs):
        body.add(wheel(("FrontWheel" if k == 0 else "RearWheel") + ("" if k < 2 else str(k)), x, r, wheel_mass))
    cab_y = -0.55
    cabin = Part("Cabin", (0.2, cab_y), mass * 0.25,
                 [("box", -rear + 0.45, -0.75, 0.8, 0.6)],                           # the boot behind the seat
                 [Shape("rounded", ((front - rear) / 2, -0.72), (front + rear - 0.1, 0.7 + tall * 0.3), color, 15),
                  Shape("rounded", ((front - rear) / 2, -0.98), (front + rear - 0.2, 0.1), dark, 16, outline=False),
                  Shape("rounded", (0.95, 0.25), (0.12, 0.55), "#3b4148", 9, rot=-20),    # steering column
                  Shape("ring", (0.85, 0.45), (0.42, 0.42), "#3b4148", 9, outline=False)],
                 joint=("FixedJoint", "Body", (0.2, cab_y)))
    body.add(cabin)
    cabin.add(trim("FrontBumper", (front + 0.08, -1.2), 0.9, (0.28, 0.3), "#b8c0c8", 17))
    cabin.add(trim("RearBumper", (-rear - 0.08, -1.2), 0.9, (0.28, 0.3), "#b8c0c8", 17))
    cabin.add(trim("Door", (0.25, -0.62), 1.2, (1.05, 0.62), cabin_color, 18,
                   more=[Shape("rounded", (0.5, -0.55), (0.22, 0.07), LINE, 19, outline=False)]))
    cabin.add(window("Windshield", (1.25, 0.15 + tall * 0.5), (0.16, 0.85 + tall), mass=0.5))
    cabin.add(trim("Headlight", (front - 0.05, -0.55), 0.4, (0.3, 0.3), "#ffffff", 18, sprite="headlight"))
    if enclosed:
        # The upper body stands behind the rider, who sits inside it: side panel and
        # window glass drawn first, the roof and pillars over them.
        back = -rear + 0.1 if roof_rear is None else roof_rear
        top = 1.35 + tall
        cx, w = (back + 1.3) / 2, 1.3 - back
        cabin.shapes += [Shape("rounded", (cx, (top - 0.9) / 2), (w, top + 0.9), color, -4),
                         Shape("window", (cx + 0.1, (top - 0.3) / 2 + 0.1), (w - 0.45, top - 0.1), "#ffffff", -3, outline=False)]
        cabin.add(trim("Roof", (cx, top), 1.2, (w + 0.2, 0.22), color, 12))
    elif roof:
        cabin.add(trim("Roof", (-0.2, 1.35 + tall), 1.0, (2.9, 0.18), color, 12,
                       more=[Shape("rounded", (-1.5, 0.4 + tall / 2), (0.14, 1.9 + tall), color, 11)]))
    for t in extra_trim:
        cabin.add(t)
    return vehicle_root(i, "Vehicle", dict(prefix=prefix, vehicleEngine=engine, **fields), body)


def bike(i, *, wheelbase, r, color, accent, prefix, fields, mass, sprite="wheel", engine="engine_loop",
         seat_color="#2b2b2b", fairing=False, chopper=False, basket=False):
    fx, rx = wheelbase * 0.55, -wheelbase * 0.45
    wy = GROUND + r + 0.03
    # The frame: a bar from the seat down to the crank and on to the fork.
    frame_y = (wy - 0.35) / 2
    body = Part("Body", (0, frame_y), mass,
                [("box", -0.05, -0.42, 0.7, 0.3),                                    # the seat's base
                 ("box", (fx + rx) / 2 * 0.2, wy + 0.35, 1.0, 0.25)],                # the crank
                [Shape("rounded", ((0 + fx) / 2, (-0.5 + wy) / 2), (0.16, math.hypot(fx, wy + 0.5) + 0.2), color, 15,
                       rot=math.degrees(math.atan2(fx, wy + 0.5))),
                 Shape("rounded", ((0 + rx) / 2, (-0.45 + wy) / 2), (0.14, math.hypot(rx, wy + 0.45)), color, 15,
                       rot=-math.degrees(math.atan2(-rx, wy + 0.45))),
                 Shape("rounded", (fx * 0.3, wy + 0.35), (0.9 if not fairing else 1.4, 0.3 if not chopper else 0.5), accent, 15)],
                extra=[engine_audio(engine)])
    body.add(wheel("FrontWheel", fx, r, mass * 0.3, sprite=sprite),
             wheel("RearWheel", rx, r, mass * 0.3, sprite=sprite))
    cabin = Part("Cabin", (0.6, 0.0), mass * 0.3, [("box", 0.95, -0.2, 0.22, 0.5)],
                 [Shape("rounded", ((0.95 + fx) / 2, (0.2 + wy) / 2), (0.14, math.hypot(fx - 0.95, wy - 0.2)), "#b8c0c8", 16,
                        rot=math.degrees(math.atan2(fx - 0.95, 0.2 - wy)))],
                 joint=("FixedJoint", "Body", (0.6, 0.0)))
    body.add(cabin)
    cabin.add(trim("Handlebar", (0.82, 0.3), 0.5, (0.6, 0.1), "#3b4148", 12, rot=-30))
    cabin.add(trim("Seat", (-0.1, -0.28), 0.7, (0.75, 0.16), seat_color, 12))
    if fairing:
        cabin.add(trim("Fairing", (1.3, -0.15), 1.0, (0.7, 0.9), color, 17, rot=-25,
                       more=[Shape("window", (1.2, 0.4), (0.3, 0.3), "#ffffff", 18, rot=-25, outline=False)]))
        cabin.add(trim("Tail", (-0.75, -0.2), 0.7, (0.7, 0.3), color, 17, rot=12))
    if chopper:
        cabin.add(trim("Tank", (0.35, -0.5), 1.2, (0.8, 0.42), color, 17,
                       more=[Shape("star", (0.35, -0.5), (0.26, 0.26), "#f2c230", 18, outline=False)]))
        cabin.add(trim("Exhaust", (-0.6, wy + 0.15), 0.8, (1.1, 0.16), "#c9d1d9", 17, rot=8))
        cabin.add(trim("Headlight", (1.15, 0.0), 0.3, (0.26, 0.26), "#ffffff", 18, sprite="headlight"))
    if basket:
        cabin.add(trim("Basket", (fx + 0.05, 0.05), 0.6, (0.55, 0.4), "#c68a3a", 12))
        cabin.add(trim("Bell", (0.7, 0.45), 0.2, (0.14, 0.14), "#f2c230", 13, sprite="circle"))
    return vehicle_root(i, "Vehicle", dict(prefix=prefix, vehicleEngine=engine, **fields), body)


# ---------------- the eleven vehicles ----------------

def vehicles():
    v = {}
    common = {"holdMultiple": 1, "minDamageToSound": 14}
    v[0] = bike(0, wheelbase=2.5, r=0.7, color="#e23b3b", accent="#c32a2a", prefix="Bicycle", mass=3.0,
                sprite="wheel_spoked", engine="bike_chain", basket=True, seat_color="#5a3b2a",
                fields=dict(common, breakForce=2500, breakTorque=2000, targetVelocity=-1100, force=90))
    v[1] = car(1, "Old Car", length=4, front=2.0, rear=1.9, r=0.8, color="#7a9a5a", dark="#4e6636",
               cabin_color="#8cae69", glass=True, prefix="OldCar", mass=7.0, engine="engine_loop", enclosed=True,
               roof_rear=-1.2,
               extra_trim=[trim("SpareTyre", (-2.05, -0.55), 0.8, (0.5, 0.5), "#ffffff", 13, sprite="wheel")],
               fields=dict(common, breakForce=3500, breakTorque=2600, targetVelocity=-1900, force=150))
    v[3] = bike(3, wheelbase=3.2, r=1.0, color="#2b59c3", accent="#1d3f8f", prefix="SportBike", mass=4.5,
                fairing=True, engine="engine_loop",
                fields=dict(common, breakForce=3400, breakTorque=2600, targetVelocity=-1250, force=150))
    v[4] = bike(4, wheelbase=3.0, r=0.8, color="#2b2b2b", accent="#5d6670", prefix="Motorbike", mass=5.5,
                chopper=True, engine="engine_loop", seat_color="#6e3a1e",
                fields=dict(common, breakForce=3800, breakTorque=2800, targetVelocity=-1100, force=330))
    v[5] = car(5, "Fashion Car", length=4.2, front=2.3, rear=1.9, r=0.9, color="#ff5fa2", dark="#c23c78",
               cabin_color="#ff86bb", glass=True, prefix="FashionCar", mass=6.5, roof=False, hood_h=0.4,
               extra_trim=[trim("Spoiler", (-1.85, -0.2), 0.6, (0.8, 0.12), "#2b2b2b", 13,
                                more=[Shape("rounded", (-1.75, -0.42), (0.1, 0.4), "#2b2b2b", 12)])],
               fields=dict(common, breakForce=4000, breakTorque=3000, targetVelocity=-1900, force=170))
    bus_windows = [trim("Pillar%d" % k, (-2.65 + 0.95 * k, 0.6), 0.7, (0.16, 1.6), "#f7c325", 11) for k in range(4)]
    v[6] = car(6, "School Bus", length=6.5, front=2.4, rear=3.6, r=0.85, color="#f7c325", dark="#c28f0a",
               cabin_color="#f9d350", glass=True, prefix="SchoolBus", mass=12.0, tall=0.5, wheel_mass=2.2, enclosed=True,
               wheels=[1.45, -2.6], extra_trim=bus_windows + [
                   trim("StopSign", (-0.6, -0.1), 0.4, (0.4, 0.4), "#e23b3b", 19, sprite="circle"),
                   trim("Stripe", (-0.6, -0.98), 1.0, (5.6, 0.12), LINE, 19)],
               fields=dict(common, breakForce=5000, breakTorque=3800, targetVelocity=-1250, force=450))
    barrel = trim("GunBarrel", (0.6, 2.05), 1.6, (1.9, 0.22), "#4a5a32", 12, rot=8,
                  more=[Shape("rounded", (-0.3, 1.95), (1.3, 0.6), "#56683a", 13)])
    v[8] = car(8, "Armored Car", length=5, front=2.4, rear=2.4, r=0.95, color="#56683a", dark="#3b4a26",
               cabin_color="#6b8048", glass=False, prefix="ArmoredCar", mass=14.0, tall=0.3, wheel_mass=2.6, enclosed=True,
               wheels=[1.4, 0.0, -1.6], extra_trim=[barrel,
                   trim("ArmorPlate", (1.7, -0.2), 1.2, (0.3, 0.9), "#3b4a26", 18, rot=-15),
                   trim("Hatch", (-1.4, 1.8), 0.8, (0.8, 0.16), "#3b4a26", 12)],
               fields=dict(common, breakForce=6000, breakTorque=4500, targetVelocity=-1250, force=300, holdMultiple=2))
    v[2] = bouncy_ball()
    v[7] = cannon()
    v[9] = firework()
    v[10] = ufo()
    return v


def bouncy_ball():
    r = 1.1
    c = (0.15, GROUND + r + 0.03)
    body = Part("Body", c, 6.0, [("circle", c[0], c[1], r)],
                [Shape("circle", c, (2 * r, 2 * r), "#ff7a1a", 15),
                 Shape("circle", (c[0] - 0.35, c[1] + 0.4), (0.5, 0.32), "#ffb073", 16, outline=False),
                 Shape("circle", (c[0] + 0.35, c[1] - 0.05), (0.25, 0.25), "#ffffff", 16),
                 Shape("circle", (c[0] + 0.38, c[1] - 0.05), (0.12, 0.12), LINE, 17, outline=False),
                 Shape("rounded", (c[0] + 0.3, c[1] - 0.4), (0.35, 0.07), LINE, 17, outline=False)],
                friction=0.9, bounce=0.85, extra=[engine_audio("bounce")])
    cabin = Part("Cabin", (0.45, 0.1), 0.8, [("box", 0.75, 0.12, 0.3, 0.3)],
                 [Shape("rounded", (0.62, -0.05), (0.16, 0.55), "#ff7a1a", 14, rot=-30)],
                 joint=("FixedJoint", "Body", (0.45, -0.3)))
    body.add(cabin)
    cabin.add(trim("LeftHorn", (0.4, 0.28), 0.5, (0.22, 0.3), "#ff9a3d", 14, rot=20))
    cabin.add(trim("Tassel", (-0.9, c[1] + 0.75), 0.3, (0.3, 0.12), "#3d8bfd", 14, rot=30))
    return vehicle_root(2, "BouncyBall", dict(prefix="Ball", vehicleEngine="bounce", holdMultiple=2,
                                              minDamageToSound=14, breakForce=2500, breakTorque=2000,
                                              bounceForce=500), body)


def cannon():
    # The barrel is a tube of two static walls that steers the shot rider forward and up;
    # the carriage and wheels are the cannon's parts and stay put.
    ang = 35.0  # the barrel's tilt from upright
    a = math.radians(ang)
    d = (math.sin(a), math.cos(a))      # along the barrel, toward the muzzle
    n = (math.cos(a), -math.sin(a))     # across it, toward its lower wall
    base = (-0.35, -1.05)
    half = 1.15                          # inner half width
    length = 2.9
    mid = (base[0] + d[0] * length / 2, base[1] + d[1] * length / 2)
    body = Part("Body", (-0.6, -1.85), 10.0, [("box", -0.6, -1.85, 2.6, 0.7)],
                [Shape("rounded", (-0.6, -1.85), (2.7, 0.75), "#8a5a2b", 14),
                 Shape("rounded", (-0.6, -1.65), (2.5, 0.14), "#6e4420", 15, outline=False)])
    body.add(wheel("FrontWheel", 0.4, 0.62, 2.0, sprite="wheel_spoked"),
             wheel("RearWheel", -1.6, 0.62, 2.0, sprite="wheel_spoked"))
    walls = []
    for side, name in ((-1, "UpperWall"), (1, "LowerWall")):
        cx, cy = mid[0] + n[0] * side * (half + 0.15), mid[1] + n[1] * side * (half + 0.15)
        walls.append({"name": name, "layer": VEHICLE_LAYER, "position": v2((cx, cy)), "rotation": r3(-ang),
                      "components": [{"type": "BoxCollider", "size": [0.3, r3(length)],
                                      "material": {"friction": 0.0, "bounciness": 0.0, "frictionCombine": 2}}]})
    barrel_look = [Shape("rounded", mid, (2 * half + 0.55, length), "#3b4148", 12, rot=-ang),
                   Shape("rounded", (mid[0] + n[0] * 0.5, mid[1] + n[1] * 0.5), (0.25, length - 0.3), "#5d6670", 13, rot=-ang, outline=False),
                   Shape("rounded", (base[0] + d[0] * (length - 0.15), base[1] + d[1] * (length - 0.15)), (2 * half + 0.8, 0.35), "#2b2b2b", 14, rot=-ang),
                   Shape("circle", (base[0] + d[0] * 0.2, base[1] + d[1] * 0.2), (2 * half + 0.6, 2 * half + 0.6), "#3b4148", 12)]
    # A static trigger around the rider, first of all the cannon's colliders: each grip
    # point finds it before the carriage and, as it has no body, takes hold of nothing.
    guard = {"name": "GripGuard", "layer": VEHICLE_LAYER, "position": [0.35, -0.2],
             "components": [{"type": "BoxCollider", "size": [0.6, 0.6], "isTrigger": True}]}
    barrel = {"name": "Barrel", "children": [guard] + sprite_nodes(barrel_look, (0, 0)) + walls}
    mouth = (base[0] + d[0] * (length + 0.1), base[1] + d[1] * (length + 0.1))
    # A paper seal over the muzzle, blown off by the shot.
    seal = Part("Seal", mouth, 0.4, [("box", mouth[0], mouth[1], 2 * half + 0.2, 0.12)],
                [Shape("rounded", mouth, (2 * half + 0.3, 0.14), "#f2c230", 15, rot=-ang)],
                joint=("FixedJoint", "Body", mouth), layer=VEHICLE_LAYER, kinematic=False)
    body.add(seal)
    flag = Part("Flag", (-1.9, -0.9), 0.6, [("box", -1.9, -0.9, 0.1, 1.2)],
                [Shape("rounded", (-1.9, -0.9), (0.08, 1.3), "#5d6670", 13),
                 Shape("triangle", (-1.65, -0.45), (0.45, 0.35), "#e23b3b", 13, rot=-90)],
                joint=("FixedJoint", "Body", (-1.9, -1.5)), layer=TRIM_LAYER, kinematic=False)
    body.add(flag)
    node = vehicle_root(7, "Canon", dict(prefix="Cannon", vehicleEngine="", holdMultiple=1, minDamageToSound=14,
                                         breakForce=60, breakTorque=200, shootForce=548,
                                         shootAudio="Shot"), body)
    # First among the children: the rider's grips meet the static barrel before the
    # carriage, so they take hold of nothing and the shot throws the rider free.
    node["children"].insert(0, barrel)
    node["children"].append({"name": "Shot", "components": [
        {"type": "AudioSource", "clip": "cannon_shot", "playOnAwake": False}]})
    return node


def firework():
    ang = 30.0  # nose up from level
    a = math.radians(ang)
    d = (math.cos(a), math.sin(a))
    c = (0.1, -1.0)
    L, W = 4.4, 0.9
    def at(t, s=0.0):
        return (c[0] + d[0] * t - d[1] * s, c[1] + d[1] * t + d[0] * s)
    body = Part("Body", c, 5.0, [("poly", [at(-L / 2, -W / 2), at(L / 2 - 0.6, -W / 2), at(L / 2, 0),
                                           at(L / 2 - 0.6, W / 2), at(-L / 2, W / 2)])],
                [Shape("rounded", c, (L - 0.5, W), "#e23b3b", 15, rot=ang),
                 Shape("rounded", at(0.5), (0.3, W + 0.02), "#ffffff", 16, rot=ang, outline=False),
                 Shape("rounded", at(-0.4), (0.3, W + 0.02), "#ffffff", 16, rot=ang, outline=False),
                 Shape("triangle", at(L / 2 - 0.3), (W, 0.7), "#f2c230", 15, rot=ang - 90),
                 Shape("flame", at(-L / 2 - 0.05), (0.8, 1.3), "#ffffff", 14, rot=ang + 90, outline=False)],
                extra=[engine_audio("missile")])
    cabin = Part("Cabin", at(-1.0, -0.2), 1.0, [("box", at(-1.0, -0.2)[0], at(-1.0, -0.2)[1], 0.4, 0.3)],
                 [], joint=("FixedJoint", "Body", at(-1.0, -0.2)))
    body.add(cabin)
    cabin.add(trim("TopFin", at(-1.9, 0.65), 0.6, (0.7, 0.45), "#2b59c3", 14, rot=ang - 20),
              trim("BottomFin", at(-1.9, -0.65), 0.6, (0.7, 0.45), "#2b59c3", 16, rot=ang + 20),
              trim("Fuse", at(-2.45, 0.25), 0.2, (0.35, 0.08), "#8a6a3a", 13, rot=ang + 25),
              trim("Star", at(1.0), 0.3, (0.36, 0.36), "#f2c230", 17, sprite="star"))
    root = vehicle_root(9, "FireworkMissile", dict(prefix="FireworksMissile", vehicleEngine="missile", holdMultiple=2,
                                                   minDamageToSound=14, breakForce=2600, breakTorque=2200,
                                                   launchDuration=2.2, launchForce=330,
                                                   startpush="Body/Nose", endpush="Body/Tail", explo="Body/Warhead"), body)
    body_node = root["children"][0]
    nose, tail = at(L / 2), at(-L / 2)
    body_node["children"] += [
        {"name": "Nose", "position": v2((nose[0] - c[0], nose[1] - c[1]))},
        {"name": "Tail", "position": v2((tail[0] - c[0], tail[1] - c[1]))},
        {"name": "Warhead", "position": v2((d[0] * (L / 2 - 0.4), d[1] * (L / 2 - 0.4))),
         "components": [{"type": "Explosive", "blowForce": 70, "blowRadius": 7, "shakeDuration": 0.6}]}]
    return root


def ufo():
    c = (0.0, -1.2)
    body = Part("Body", c, 6.0, [("poly", [(-2.1, -1.25), (-1.2, -1.55), (1.2, -1.55), (2.1, -1.25), (1.2, -0.95), (-1.2, -0.95)])],
                [Shape("circle", c, (4.4, 0.8), "#9aa5b1", 15),
                 Shape("circle", (0, -1.3), (3.0, 0.35), "#737d88", 16, outline=False)]
                + [Shape("circle", (x, -1.2), (0.22, 0.22), col, 17)
                   for x, col in ((-1.5, "#ffd23f"), (-0.75, "#48b52a"), (0.0, "#e23b3b"), (0.75, "#3d8bfd"), (1.5, "#ffd23f"))],
                extra=[engine_audio("ufo_hum")], drag=0.3)
    cabin = Part("Cabin", (0, -0.8), 1.5, [("box", 0, -0.85, 1.2, 0.2)], [], joint=("FixedJoint", "Body", (0, -0.85)))
    body.add(cabin)
    # The dome is drawn over the rider as tinted glass.
    cabin.add(Part("Dome", (0, 0.3), 0.8, [("box", 0, 1.6, 0.5, 0.2)],
                   [Shape("circle", (0, 0.1), (2.5, 4.4), "#cdeeff", -4),
                    Shape("circle", (-0.55, 0.9), (0.35, 1.2), "#ffffff", -3, outline=False)],
                   joint=("FixedJoint", "Body", (0, 0.3)), layer=TRIM_LAYER),
              trim("Antenna", (0, 2.25), 0.3, (0.08, 0.5), "#5d6670", 12,
                   more=[Shape("circle", (0, 2.55), (0.2, 0.2), "#e23b3b", 13)]),
              trim("LeftLeg", (-1.3, -1.95), 0.6, (0.14, 0.8), "#5d6670", 14, rot=-20),
              trim("RightLeg", (1.3, -1.95), 0.6, (0.14, 0.8), "#5d6670", 14, rot=20))
    return vehicle_root(10, "UFO", dict(prefix="UFO", vehicleEngine="ufo_hum", holdMultiple=2, minDamageToSound=14,
                                        breakForce=2600, breakTorque=2200, flyForce=30000, flyTime=2.6), body)


def vehicle_audio():
    return {"name": "VehicleAudio", "children": [
        {"name": "Hit", "components": [{"type": "AudioSource", "clip": "vehicle_hit", "playOnAwake": False, "volume": 0.7}]},
        {"name": "Crash", "components": [{"type": "AudioSource", "clip": "crash", "playOnAwake": False, "volume": 0.9}]}]}


# ---------------- kits ----------------

def kits():
    k = {}
    bomb_r = 0.3
    k[0] = {"name": "Kit0", "layer": DOLL_LAYER, "components": [
        {"type": "Rigidbody", "mass": 1.5, "isKinematic": True},
        {"type": "CircleCollider", "radius": bomb_r, "material": {"friction": 0.5, "bounciness": 0.2}},
        {"type": "Bomb", "id": 0, "useCount": 1, "partToAttach": "Spine", "localAttachPosition": [-0.42, 0.0, 0],
         "triggerForce": 30, "blowForce": 30, "blowRadius": 6, "shakeDuration": 0.7, "explosionClip": "explosion"}],
        "children": [{"name": "Look", "scale": [0.75, 0.9], "components": [
            {"type": "SpriteRenderer", "sprite": "bomb", "color": "#ffffff", "sortingOrder": 4}]}]}
    k[1] = {"name": "Kit1", "layer": DOLL_LAYER, "components": [
        {"type": "Rigidbody", "mass": 1.5, "isKinematic": True},
        {"type": "BoxCollider", "size": [0.36, 1.6], "material": {"friction": 0.5, "bounciness": 0.1}},
        {"type": "Missile", "id": 1, "useCount": 1, "partToAttach": "Chest", "localAttachPosition": [-0.45, 0.1, 0],
         "trailRenderer": "Trail", "launchDuration": 1.5, "launchForce": 520, "blowForce": 16, "blowRadius": 6,
         "shakeDuration": 0.6}],
        "children": [
            {"name": "Look", "scale": [0.6, 0.85], "components": [
                {"type": "SpriteRenderer", "sprite": "missile", "color": "#ffffff", "sortingOrder": 4}]},
            {"name": "Trail", "active": False, "position": [0, -0.9], "children": [
                {"name": "Flame", "rotation": 0, "scale": [0.5, 0.7], "position": [0, 0.05], "components": [
                    {"type": "SpriteRenderer", "sprite": "flame", "color": "#ffffff", "sortingOrder": 3}]},
                {"name": "Smoke", "components": [
                    {"type": "TrailRenderer", "time": 0.9, "startWidth": 0.4, "endWidth": 0.05,
                     "startColor": [1, 0.75, 0.35, 0.85], "endColor": [0.6, 0.6, 0.65, 0], "minVertexDistance": 0.1,
                     "sortingOrder": 2}]}]}]}
    k[2] = {"name": "Kit2", "layer": DOLL_LAYER, "components": [
        {"type": "Rigidbody", "mass": 0.8, "isKinematic": True},
        {"type": "BoxCollider", "size": [0.16, 1.2], "material": {"friction": 0.5, "bounciness": 0.1}},
        {"type": "PinWheel", "id": 2, "useCount": 2, "partToAttach": "Chest", "localAttachPosition": [-0.35, 0.2, 0],
         "fan": "Stick/Fan", "launchDuration": 1.6, "launchForce": 450, "fanSpeed": 1440}],
        "children": [{"name": "Stick", "position": [0, 0], "children": [
            {"name": "Line", "scale": [0.15, 1.3], "components": [
                {"type": "SpriteRenderer", "sprite": "rounded", "color": LINE, "sortingOrder": 3}]},
            {"name": "Look", "scale": [0.09, 1.24], "components": [
                {"type": "SpriteRenderer", "sprite": "rounded", "color": "#c68a3a", "sortingOrder": 4}]},
            {"name": "Hub", "position": [0, 0.6], "scale": [1.1, 1.1], "components": [
                {"type": "SpriteRenderer", "sprite": "fan", "color": "#ffffff", "sortingOrder": 5}]},
            {"name": "Fan", "active": False, "position": [0, 0.6], "scale": [1.5, 1.5], "components": [
                {"type": "SpriteRenderer", "sprite": "fan", "color": "#ffffffcc", "sortingOrder": 6}]}]}]}
    return k


CAR_BASE, BIKE_BASE = "Vehicles/CarBase", "Vehicles/BikeBase"
CARS, BIKES = (1, 5, 6, 8), (0, 3, 4)


def main():
    whole = vehicles()
    if len(sys.argv) == 3 and sys.argv[1] == "--whole":
        for i, node in sorted(whole.items()):
            write_prefab("Vehicles/Vehicle%d" % i, node, root=sys.argv[2])
        return
    bases = {}
    for path, i in ((CAR_BASE, 1), (BIKE_BASE, 3)):
        base = dict(whole[i])
        base["name"] = path.split("/")[1]
        write_prefab(path, base)
        bases[path] = base
    for i, node in sorted(whole.items()):
        base_path = CAR_BASE if i in CARS else BIKE_BASE if i in BIKES else None
        write_prefab("Vehicles/Vehicle%d" % i, variant(base_path, bases[base_path], node) if base_path else node)
    write_prefab("Vehicles/VehicleAudio", vehicle_audio())
    for i, node in sorted(kits().items()):
        write_prefab("Kits/Kit%d" % i, node)


if __name__ == "__main__":
    main()
