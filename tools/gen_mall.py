#!/usr/bin/env python3
"""Writes the mall gameplay scene and its fifteen levels.

    python3 tools/gen_mall.py            # writes assets/scenes/main/gameplay.json, assets/levels/main/*.json

The mall is laid out on a plan (x right, z north, metres): open areas are what the building blocks leave
free. Levels are chains of named stops (STOPS). Time limits come from tools/mall/level_times.json, the time the
autopilot needed for each level, divided by the share of the limit a level may use (rising with the level
number); a level without a measured time gets a generous limit. The output is plain scene JSON and can be
tweaked by hand; rerunning the generator overwrites it.
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
TOOLS = os.path.join(ROOT, "tools", "mall")

# ------------------------------------------------------------------ the plan

FLOOR = (-80, 80, -70, 110)  # x0, x1, z0, z1
WALL_HEIGHT = 7.0

# Solid blocks: (name, x0, x1, z0, z1, colour). Shop fronts are drawn on their faces that look onto open areas.
BLOCKS = [
    ("WestShops", -80, -10, 10, 60, (0.78, 0.74, 0.66)),
    ("DeckWall", -30, -10, -36, 10, (0.62, 0.62, 0.64)),
    ("NorthWest", -80, -30, 60, 110, (0.74, 0.70, 0.64)),
    ("NorthStrip", -30, 80, 100, 110, (0.70, 0.68, 0.62)),
    ("EastShops", 10, 64, -56, 60, (0.80, 0.76, 0.68)),
    ("EastCorner", 30, 64, 60, 74, (0.76, 0.72, 0.66)),
    ("EastNorth", 30, 64, 88, 100, (0.76, 0.72, 0.66)),
]

# Floor areas, each drawn in its own colour and texture: (name, x0, x1, z0, z1, colour, texture).
AREAS = [
    ("EntranceRoad", -80, 80, -70, -50, (0.30, 0.30, 0.32), "noise"),
    ("ParkingDeck", -80, -30, -50, 10, (0.42, 0.42, 0.44), "stripes:12"),
    ("DeckLink", -30, -10, -50, -36, (0.42, 0.42, 0.44), "noise"),
    ("MainCorridor", -10, 10, -50, 60, (0.85, 0.82, 0.76), "tiles:8"),
    ("Atrium", -30, 30, 60, 100, (0.90, 0.88, 0.84), "checker:12"),
    ("EastCorridor", 30, 64, 74, 88, (0.85, 0.82, 0.76), "tiles:6"),
    ("ServiceRoad", 64, 80, -56, 100, (0.28, 0.28, 0.30), "noise"),
]

# Round obstacles: (name, x, z, radius, height, colour).
PILLARS = [
    ("Fountain", 0, 80, 5.0, 1.2, (0.55, 0.70, 0.85)),
    ("DeckPillar1", -65, -25, 0.6, WALL_HEIGHT, (0.6, 0.6, 0.6)),
    ("DeckPillar2", -45, -25, 0.6, WALL_HEIGHT, (0.6, 0.6, 0.6)),
    ("DeckPillar3", -65, -5, 0.6, WALL_HEIGHT, (0.6, 0.6, 0.6)),
    ("DeckPillar4", -45, -5, 0.6, WALL_HEIGHT, (0.6, 0.6, 0.6)),
    ("Planter1", 0, 20, 1.2, 0.8, (0.3, 0.55, 0.3)),
    ("Planter2", 0, -20, 1.2, 0.8, (0.3, 0.55, 0.3)),
]

# Shop fronts: (sign text, x, z, facing yaw in degrees, colour). The sign scrolls; the front is a coloured panel.
# Each stands just inside its block's face and looks out of it, onto the open floor.
SHOPS = [
    ("FRESH MARKET", -10.05, 45, 90, (0.85, 0.35, 0.25)),
    ("BOOK NOOK", -10.05, 25, 90, (0.25, 0.45, 0.80)),
    ("SHOE BOX", -10.05, 0, 90, (0.70, 0.30, 0.65)),
    ("TOY TOWN", 10.05, 45, -90, (0.95, 0.70, 0.20)),
    ("TECH HUB", 10.05, 20, -90, (0.20, 0.65, 0.70)),
    ("CAFE LUNA", 10.05, -5, -90, (0.55, 0.35, 0.20)),
    ("PHARMACY", 10.05, -30, -90, (0.25, 0.70, 0.35)),
    ("FOOD COURT", -20, 99.95, 180, (0.90, 0.45, 0.15)),
    ("CINEMA", 15, 99.95, 180, (0.35, 0.25, 0.60)),
    ("GARDEN", 45, 73.95, 0, (0.30, 0.60, 0.30)),
    ("SPORTS", 50, 88.05, 180, (0.80, 0.20, 0.20)),
    ("DELIVERIES", 63.95, 30, 90, (0.50, 0.50, 0.50)),
]

# Named stops, where objectives stand: (x, z, what a player is told the place is).
STOPS = {
    "gate": (-20, -60, "the entrance gate"),
    "taxi": (40, -62, "the taxi rank"),
    "deck_a": (-70, -40, "bay A of the parking deck"),
    "deck_b": (-55, -15, "bay B of the parking deck"),
    "deck_c": (-38, 2, "bay C of the parking deck"),
    "market": (-5.5, 45, "the Fresh Market"),
    "books": (-5.5, 25, "the Book Nook"),
    "shoes": (-5.5, 0, "the Shoe Box"),
    "toys": (5.5, 45, "Toy Town"),
    "tech": (5.5, 20, "the Tech Hub"),
    "cafe": (5.5, -5, "Cafe Luna"),
    "pharmacy": (5.5, -30, "the pharmacy"),
    "food": (-20, 93, "the food court"),
    "cinema": (15, 93, "the cinema"),
    "fountain": (-14, 72, "the fountain"),
    "garden": (45, 78, "the garden shop"),
    "sports": (52, 84, "the sports shop"),
    "dock_n": (68, 60, "the north loading dock"),
    "dock_s": (68, -20, "the south loading dock"),
    "dock_x": (68, 95, "the service yard"),
}

# Levels: spawn stop, heading, chain of (stop, kind) with kind "park" or "shop", intro shots, mission text.
LEVELS = [
    {"spawn": ("gate", 90), "chain": [("pharmacy", "park"), ("cafe", "park")],
     "mission": "Welcome to the mall! Drive up the main corridor and park at the pharmacy to pick up your first passenger.",
     "steps": ["Take your passenger to Cafe Luna, a little further up the corridor."]},
    {"spawn": ("gate", 90), "chain": [("shoes", "shop"), ("books", "park")],
     "mission": "A shopper wants new shoes. Park at the Shoe Box and wait while they shop.",
     "steps": ["Shopping done! Drop the shopper at the Book Nook."]},
    {"spawn": ("deck_a", 0), "chain": [("deck_c", "park"), ("tech", "park")],
     "mission": "Pick up a family waiting at bay C of the parking deck.",
     "steps": ["Bring the family to the Tech Hub in the main corridor."]},
    {"spawn": ("taxi", -90), "chain": [("cafe", "park"), ("toys", "shop"), ("market", "park")],
     "mission": "A grandmother is waiting at Cafe Luna. Pick her up.",
     "steps": ["She wants a present for her grandson: stop at Toy Town and wait.",
               "Now take her to the Fresh Market for groceries."]},
    {"spawn": ("gate", 90), "chain": [("deck_b", "park"), ("fountain", "park")],
     "mission": "Collect two friends from bay B of the parking deck.",
     "steps": ["They want to meet someone at the fountain in the atrium."]},
    {"spawn": ("deck_c", 90), "chain": [("books", "shop"), ("food", "park"), ("gate", "park")],
     "mission": "A student needs a textbook. Park at the Book Nook and wait.",
     "steps": ["Lunch time: drive the student to the food court.",
               "Finally, drop the student at the entrance gate."]},
    {"spawn": ("gate", 90), "chain": [("cinema", "park"), ("garden", "park")],
     "mission": "A couple is late for their film. Get them to the cinema fast!",
     "steps": ["After the film they want plants: head to the garden shop in the east corridor."]},
    {"spawn": ("fountain", 0), "chain": [("sports", "shop"), ("dock_n", "park"), ("taxi", "park")],
     "mission": "A coach needs kit for the team. Stop at the sports shop and wait.",
     "steps": ["The boxes go out through the north loading dock. Watch the delivery vans!",
               "Take the coach down the service road to the taxi rank."]},
    {"spawn": ("taxi", -90), "chain": [("deck_a", "park"), ("market", "shop"), ("cafe", "park"), ("deck_a", "park")],
     "mission": "Pick up a shopper at bay A of the parking deck.",
     "steps": ["Weekly shop: stop at the Fresh Market and wait.",
               "A coffee break at Cafe Luna.",
               "Take the shopper back to the car at bay A."]},
    {"spawn": ("gate", 90), "chain": [("dock_s", "park"), ("tech", "shop"), ("cinema", "park")],
     "mission": "A technician arrives at the south loading dock. Fetch him from the service road.",
     "steps": ["He needs parts from the Tech Hub. Wait while he buys them.",
               "The projector at the cinema is broken. Hurry!"]},
    {"spawn": ("deck_b", 90), "chain": [("food", "park"), ("toys", "park"), ("pharmacy", "shop"), ("gate", "park")],
     "mission": "A birthday party is waiting at the food court. Pick up the guests.",
     "steps": ["Two more guests join at Toy Town. Keep everyone on board!",
               "One of them needs medicine: wait at the pharmacy.",
               "Drop the whole party at the entrance gate."]},
    {"spawn": ("dock_x", 180), "chain": [("garden", "park"), ("fountain", "shop"), ("deck_c", "park")],
     "mission": "A gardener is waiting at the garden shop with her plants.",
     "steps": ["She is selling flowers at the fountain. Wait for her.",
               "Take her and the empty boxes to bay C of the parking deck."]},
    {"spawn": ("gate", 90), "chain": [("shoes", "park"), ("sports", "park"), ("dock_n", "shop"), ("taxi", "park")],
     "mission": "A runner left her shoes at the Shoe Box. Pick her up there.",
     "steps": ["She has to sign up at the sports shop.",
               "Her trainers arrive by van at the north loading dock. Wait for the delivery.",
               "Drive her to the taxi rank. Mind the traffic on the service road!"]},
    {"spawn": ("deck_a", 0), "chain": [("cinema", "park"), ("dock_s", "park"), ("books", "shop"), ("deck_b", "park")],
     "mission": "A film crew needs a ride. Pick them up at the cinema.",
     "steps": ["Their equipment waits at the south loading dock.",
               "The director wants a script from the Book Nook. Wait for him.",
               "Take the crew to their van at bay B of the parking deck."]},
    {"spawn": ("gate", 90), "chain": [("deck_c", "park"), ("food", "shop"), ("garden", "park"), ("dock_s", "park"), ("gate", "park")],
     "mission": "Last run of the day: the mall manager is waiting at bay C of the parking deck.",
     "steps": ["She wants a quick dinner at the food court. Wait for her.",
               "Inspect the garden shop in the east corridor.",
               "Check the south loading dock on the service road.",
               "Bring her back to the entrance gate. Well done, driver!"]},
]

# Share of the time limit the autopilot's measured run may use: the first level is relaxed enough for a
# player still finding the keys (the autopilot drives about twice as fast as a new player), the last tight.
def allowed_share(level):
    return 0.45 + 0.25 * (level - 1) / 14.0

DEFAULT_LIMIT = 600.0


def extra_walkers(level):
    """Shoppers a level adds to the mall's own crowd: none in the first level, growing evenly to the last."""
    return round(LEVEL_CROWD_GROWTH * (level - 1) / 14.0)


LEVEL_CROWD_GROWTH = 89  # the mall's own crowd (61) plus this many by level 15: 150 shoppers
WALKING_SHARE = 0.3  # of a level's own shoppers; the others stand along the walls
WALK_GROUP = 3  # level walkers go in groups of this many
SHOPPER_WAIT_SPEED = 0.25  # fill per second of the shopper wait indicator: a five-second wait


# ------------------------------------------------------------------ helpers

def box(sx, sy, sz):
    return {"shape": "Box", "size": [sx, sy, sz]}


def model(mesh, colour, texture=None, tiling=None, emission=None):
    m = {"colour": list(colour)}
    if texture:
        m["texture"] = texture
    if tiling:
        m["tiling"] = list(tiling)
    if emission is not None:
        m["emission"] = emission
    return {"type": "Model", "mesh": mesh, "material": m}


def rounded(v):
    if isinstance(v, float):
        return round(v, 3)
    if isinstance(v, list):
        return [rounded(x) for x in v]
    if isinstance(v, dict):
        return {k: rounded(x) for k, x in v.items()}
    return v


# How far below the floor a block's view occluder reaches. Nothing is drawn under the floor, so the block and
# the ground beneath it hide sight together; figures are judged by a sphere about their feet that dips this
# far below the floor (their farthest joint plus a metre), and must lie within the occluder's height to be
# hidden.
OCCLUDER_DEPTH = 4.0


def block_object(name, x0, x1, z0, z1, colour, height=WALL_HEIGHT, occludes=False):
    sx, sz = x1 - x0, z1 - z0
    components = [
        {"type": "BoxShape", "size": [sx, height, sz], "center": [0, height / 2, 0]},
        {"type": "NavMeshBox", "size": [sx, height, sz], "center": [0, height / 2, 0], "carve": True},
    ]
    if occludes:
        # A solid, opaque block: seen from an eye below its top, what stands wholly behind it is neither drawn
        # nor posed.
        depth = height + OCCLUDER_DEPTH
        components.append({"type": "ViewOccluder", "size": [sx, depth, sz], "center": [0, height - depth / 2, 0]})
    return {
        "name": name,
        "position": [(x0 + x1) / 2, 0, (z0 + z1) / 2],
        "components": components,
        "children": [
            {"name": "Mesh", "position": [0, height / 2, 0],
             "components": [model(box(sx, height, sz), colour, "noise")]},
        ],
    }


def perimeter():
    x0, x1, z0, z1 = FLOOR
    t = 2.0
    walls = [
        ("WallSouth", x0 - t, x1 + t, z0 - t, z0),
        ("WallNorth", x0 - t, x1 + t, z1, z1 + t),
        ("WallWest", x0 - t, x0, z0, z1),
        ("WallEast", x1, x1 + t, z0, z1),
    ]
    return [block_object(n, a, b, c, d, (0.55, 0.55, 0.58), 4.0) for n, a, b, c, d in walls]


def floor_object():
    x0, x1, z0, z1 = FLOOR
    sx, sz = x1 - x0, z1 - z0
    areas = []
    for name, a, b, c, d, colour, texture in AREAS:
        areas.append({
            "name": name,
            "position": [(a + b) / 2, 0.005, (c + d) / 2],
            "components": [
                model({"shape": "Plane", "size": [b - a, d - c]},
                colour, texture, [max(1, (b - a) / 8), max(1, (d - c) / 8)]),
            ],
        })
    # At the origin, so the area planes below stand where the plan says.
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    return {
        "name": "Floor",
        "components": [
            {"type": "BoxShape", "size": [sx + 8, 1, sz + 8], "center": [cx, -0.5, cz]},
            {"type": "NavArea", "voxel_size": 0.35, "voxel_height": 0.2, "agent_radius": 1.2, "agent_height": 2.0},
            {"type": "NavMeshBox", "size": [sx, 1, sz], "center": [cx, -0.5, cz]},
        ],
        "children": areas,
    }


def pillar_objects():
    out = []
    for name, x, z, r, h, colour in PILLARS:
        out.append({
            "name": name,
            "position": [x, 0, z],
            "components": [
                {"type": "CapsuleShape", "radius": r, "height": max(h, 2 * r + 0.1), "center": [0, max(h, 2 * r + 0.1) / 2, 0]},
                {"type": "NavMeshBox", "size": [2 * r, h, 2 * r], "center": [0, h / 2, 0], "carve": True},
            ],
            "children": [{"name": "Mesh", "position": [0, h / 2, 0],
                          "components": [model({"shape": "Cylinder", "radius": r, "height": h, "segments": 24},
                                         colour)]}],
        })
    return out


def shop_face(x, z, yaw):
    """The block a shop stands on and the side of it the shop looks out of, as in "EastShopsWest"."""
    out_x, out_z = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    bx, bz = x - out_x, z - out_z  # a metre behind the front, inside the block
    side = {(1, 0): "East", (-1, 0): "West", (0, 1): "North", (0, -1): "South"}[(round(out_x), round(out_z))]
    for name, x0, x1, z0, z1, _ in BLOCKS:
        if x0 < bx < x1 and z0 < bz < z1:
            return name + side
    raise SystemExit("shop at (%g, %g) stands on no block" % (x, z))


def shop_fronts():
    """The shop front frames and windows, one object per block side whose MeshCombiner merges them into a
    single mesh on its first frame: they never move. A side's mesh stays as local as its shops, so the view
    and the block's occluder can leave it out; from behind its block it is wholly hidden. The side's first
    frame carries the result, and the other parts hang below it, placed relative to it; its material
    (the frame texture) is the whole side's, the parts' colours go into the vertices."""
    def local(x, y, z, yaw):
        # Shop-space point (x, y, z) of a shop at `yaw`, in world space.
        c, s_ = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        return x * c + z * s_, y, -x * s_ + z * c
    sides = {}
    for i, shop in enumerate(SHOPS):
        sides.setdefault(shop_face(shop[1], shop[2], shop[3]), []).append(i)
    groups = []
    for side, members in sides.items():
        _, x0, z0, yaw0, colour0 = SHOPS[members[0]]
        fx, fy, fz = local(0, 2.0, 0.06, yaw0)
        origin = (x0 + fx, fy, z0 + fz)
        parts = []
        for i in members:
            _, x, z, yaw, colour = SHOPS[i]
            for part, (py, pz), mesh, tint in [
                    ("Front", (2.0, 0.06), box(9.0, 4.0, 0.1), colour),
                    ("Window", (1.6, 0.13), box(6.0, 2.4, 0.05), (0.55, 0.68, 0.78))]:
                if i == members[0] and part == "Front":
                    continue
                wx, wy, wz = local(0, py, pz, yaw)
                # Relative to the side's first frame (which turns by yaw0 about y).
                dx, dy, dz = x + wx - origin[0], wy - origin[1], z + wz - origin[2]
                c, s_ = math.cos(math.radians(-yaw0)), math.sin(math.radians(-yaw0))
                parts.append({"name": "Shop%02d%s" % (i + 1, part),
                              "position": [dx * c + dz * s_, dy, -dx * s_ + dz * c],
                              "rotation": [0, yaw - yaw0, 0],
                              "components": [model(mesh, tint)]})
        groups.append({"name": side, "position": list(origin), "rotation": [0, yaw0, 0],
                       "components": [model(box(9.0, 4.0, 0.1), colour0, "frame:4"), {"type": "MeshCombiner"}],
                       "children": parts})
    return {"name": "ShopFronts", "children": groups}


def shop_objects():
    out = []
    for i, (text, x, z, yaw, colour) in enumerate(SHOPS):
        out.append({
            "name": "Shop%02d" % (i + 1),
            "position": [x, 0, z],
            "rotation": [0, yaw, 0],
            "children": [
                # The frame and the window are merged into their side of ShopFronts; the sign scrolls, so it
                # stays apart.
                # The sign's texture scrolls sideways, like a ticker over the shop.
                {"name": "Sign", "position": [0, 4.6, 0.15],
                 "components": [model(box(8.0, 1.0, 0.08),
                                (1, 1, 1), "sign:" + text, emission=0.6),
                                {"type": "TextureOffsetMoving", "OffSetX": True, "OffSetY": False, "speed": 0.002}]},
            ],
        })
    return out


def displays():
    """Rotating displays: a turning car on a plinth in the atrium and two turning signs in the corridor."""
    out = []
    for name, x, z, rot, shape, size, colour in [
        ("DisplayCar", 18, 70, [0, 25, 0], "car", None, (0.9, 0.2, 0.2)),
        ("DisplayCube1", 0, 5, [0, 40, 0], "cube", 1.2, (0.95, 0.8, 0.2)),
        ("DisplayCube2", 0, 35, [0, -40, 0], "cube", 1.2, (0.3, 0.6, 0.95)),
    ]:
        if shape == "car":
            turning = [model(box(1.8, 1.2, 4.0), colour)]
            plinth_r = 3.0
        else:
            turning = [model(box(size, size, size), colour, "sign:SALE", emission=0.5)]
            plinth_r = 0.9
        out.append({
            "name": name,
            "position": [x, 0, z],
            "components": [
                {"type": "CapsuleShape", "radius": plinth_r, "height": 2 * plinth_r + 0.2, "center": [0, plinth_r, 0]},
                {"type": "NavMeshBox", "size": [2 * plinth_r, 1.0, 2 * plinth_r], "center": [0, 0.5, 0], "carve": True},
            ],
            "children": [
                {"name": "Plinth", "position": [0, 0.25, 0],
                 "components": [model({"shape": "Cylinder", "radius": plinth_r, "height": 0.5, "segments": 24},
                                (0.3, 0.3, 0.32))]},
                {"name": "Turning", "position": [0, 0.5 + 0.6 + (0.6 if shape == "cube" else 0), 0],
                 "components": turning + [{"type": "AutoRotate", "rotation": rot, "space": "self", "speed": 1}]},
            ],
        })
    return out


def gates_and_doors():
    out = []
    # Gate arms where the entrance road meets the main corridor and the parking deck.
    for i, (x, z) in enumerate([(-4.5, -49), (4.5, -49), (-62, -51), (-48, -51)]):
        out.append({"prefab": "prefabs/gate.json", "name": "Gate%d" % (i + 1), "position": [x, 0, z],
                    "rotation": [0, 90, 0],
                    "components": [{"type": "BarrierScript_", "Barrier": "Entrances/Gate%d/Arm" % (i + 1)}]})
    # A gate arm where the service road leaves the entrance road: the vans lift it on every lap.
    out.append({"prefab": "prefabs/gate.json", "name": "ServiceGate", "position": [76, 0, -46],
                "components": [{"type": "BarrierScript_", "Barrier": "Entrances/ServiceGate/Arm"}]})
    # The service yard's sliding door across both van lanes, near the north end of the service road.
    out.append({"prefab": "prefabs/door.json", "name": "YardDoor", "position": [76, 0, 90],
                "components": [{"type": "BarrierDoorScript", "LeftDoor": "Entrances/YardDoor/LeftLeaf",
                                "RightDoor": "Entrances/YardDoor/RightLeaf"}]})
    # Sliding doors between the atrium and the east corridor, and between the corridor and the service road.
    for i, (x, z) in enumerate([(30, 77.5), (30, 84.5), (64, 77.5), (64, 84.5)]):
        name = "Door%d" % (i + 1)
        out.append({"prefab": "prefabs/door.json", "name": name, "position": [x, 0, z], "rotation": [0, 90, 0],
                    "components": [{"type": "BarrierDoorScript", "LeftDoor": "Entrances/" + name + "/LeftLeaf", "RightDoor": "Entrances/" + name + "/RightLeaf"}]})
    return out


def waypoint_path(name, points, loop=True):
    return {"name": name, "components": [{"type": "WaypointPath", "loop": loop}],
            "children": [{"name": "P%d" % (i + 1), "position": [x, 0, z]} for i, (x, z) in enumerate(points)]}


# Civilians walking the corridors on waypoint paths (close to the shop windows) and patrolling the atrium.
WALKS = [
    ("CorridorWest", [(-8.6, -40), (-8.6, 55)], 6),
    ("CorridorEast", [(8.6, 55), (8.6, -40)], 6),
    ("EastCorridorWalk", [(34, 75.6), (60, 75.6)], 2),
    ("EastCorridorBack", [(60, 86.4), (34, 86.4)], 2),
    ("DeckWalk", [(-78, -48), (-78, 8)], 2),
    ("AtriumNorth", [(-27, 97.5), (27, 97.5)], 3),
]
# Patrols circle the fountain, in the open, clear of the corridor mouths where carts turn.
PATROLS = [
    ("AtriumPatrol1", [(0, 72.5), (7.5, 80), (0, 87.5), (-7.5, 80)]),
    ("AtriumPatrol2", [(0, 87.5), (-7.5, 80), (0, 72.5), (7.5, 80)]),
    ("AtriumPatrol3", [(22, 66), (27, 80), (22, 94), (27, 80)]),
    ("AtriumPatrol4", [(-26, 66), (-26, 78), (-22, 88), (-26, 78)]),
]
GROUP_SIZE = 2  # patrols walk in small groups, each member a step to the side of the one before

# Benches: (name, x, z, yaw). Where shoppers stand and wait; solid, so walkers and carts go round them.
BENCHES = [
    ("Bench1", 11.5, 80, 90),
    ("Bench2", -11.0, 84, 90),
    ("Bench3", 20, 72, 0),
    ("Bench4", 9.55, 32, 0),
    ("Bench5", -9.55, 12, 0),
]


def shop_window_spots():
    """Where window shoppers stand: in front of each corridor and atrium shop window, facing it."""
    spots = []
    for i, (text, x, z, yaw, _) in enumerate(SHOPS):
        if text == "DELIVERIES":
            continue  # on the service road, where no one lingers
        fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
        rx, rz = fz, -fx
        for side in (-1.6, 1.6):
            spots.append((x + fx * 1.1 + rx * side, z + fz * 1.1 + rz * side, yaw + 180))
    return spots


def near_block(x, z, margin):
    """True when (x, z) lies inside a building or within `margin` of one, or of the mall's outer walls."""
    fx0, fx1, fz0, fz1 = FLOOR
    if not (fx0 + margin < x < fx1 - margin and fz0 + margin < z < fz1 - margin):
        return True
    return any(x0 - margin < x < x1 + margin and z0 - margin < z < z1 + margin for _, x0, x1, z0, z1, _ in BLOCKS)


def bench_spots():
    """Where people stand at the benches: one on each long side; at a bench against a wall both stand on its
    open side, a step apart."""
    spots = []
    for _, x, z, yaw in BENCHES:
        fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
        sides = [(x + fz * end, z - fx * end) for end in (-1.4, 1.4)]
        open_sides = [(px, pz) for px, pz in sides if not near_block(px, pz, 1.0)]
        if len(open_sides) == 1:
            ox, oz = open_sides[0]
            spots += [(ox + fx * 0.8, oz + fz * 0.8, yaw), (ox - fx * 0.8, oz - fz * 0.8, yaw)]
        else:
            spots += [(px, pz, yaw) for px, pz in sides]
    return spots


# Lines along walls where level crowds stand, (x0, z0, x1, z1, facing yaw): clear of the walkers' lanes,
# the stops, and the corridor mouths and the corners carts turn round; close enough to the wall (at the edge of
# the walkable area) that no cart squeezes in behind them.
STANDING_LINES = [
    (-28.7, 63, -28.7, 97, 90),    # atrium, west wall
    (28.7, 63, 28.7, 68, -90),     # atrium, east wall, well south of the east corridor, where carts turn
    (-27, 98.7, -24, 98.7, 180),   # atrium, north wall, beside the food court
    (-11, 98.7, 8, 98.7, 180),     # between the food court and the cinema
    (21, 98.7, 23, 98.7, 180),
    (-76, -46, -76, 6, 90),        # parking deck, west wall (inside the walkers' lane)
]
STANDING_SPACING = 1.6


def standing_spots():
    spots = []
    for x0, z0, x1, z1, yaw in STANDING_LINES:
        n = max(1, int(math.hypot(x1 - x0, z1 - z0) / STANDING_SPACING) + 1)
        for i in range(n):
            t = i / (n - 1) if n > 1 else 0.5
            x, z = x0 + (x1 - x0) * t, z0 + (z1 - z0) * t
            if any(math.hypot(x - sx, z - sz) < 6.0 for sx, sz, _ in STOPS.values()):
                continue
            if any(math.hypot(x - px, z - pz) < r + 1.5 for _, px, pz, r, _, _ in PILLARS):
                continue
            spots.append((x, z, yaw))
    return spots


def stander(name, x, z, yaw):
    # No mover and no patrol: the figure stands where it was placed, in its idle pose, and still reacts.
    return {"prefab": "prefabs/civilian.json", "name": name, "position": [x, 0, z], "rotation": [0, yaw, 0],
            "components": []}


def bench_objects():
    out = []
    for name, x, z, yaw in BENCHES:
        out.append({"name": name, "position": [x, 0, z], "rotation": [0, yaw, 0],
                    "components": [{"type": "BoxShape", "size": [0.5, 0.5, 2.2], "center": [0, 0.25, 0]},
                                   {"type": "NavMeshBox", "size": [0.5, 0.5, 2.2], "center": [0, 0.25, 0], "carve": True}],
                    "children": [{"name": "Seat", "position": [0, 0.45, 0],
                                  "components": [model(box(0.5, 0.08, 2.2), (0.45, 0.30, 0.18), "noise")]},
                                 {"name": "Legs", "position": [0, 0.2, 0],
                                  "components": [model(box(0.4, 0.4, 1.8), (0.25, 0.25, 0.27))]}]})
    return out


def civilians():
    paths, people = [], []
    n = 0
    for name, points, count in WALKS:
        paths.append(waypoint_path(name + "Path", points, loop=True))
        for k in range(count):
            n += 1
            t = (k + 0.5) / count
            (ax, az), (bx, bz) = points[0], points[-1]
            people.append({"prefab": "prefabs/civilian.json", "name": "Civilian%02d" % n,
                           "position": [ax + (bx - ax) * t, 0, az + (bz - az) * t],
                           "components": [{"type": "AgentMover", "path": "Walkways/" + name + "Path", "start_at_closest": True},
                                          ]})
    for name, points in PATROLS:
        for m in range(GROUP_SIZE):
            n += 1
            civ = "Civilian%02d" % n
            # Each member walks the group's round a step to the side, so the group keeps together.
            off = (m - (GROUP_SIZE - 1) / 2.0) * 1.1
            pts = [(x + off, z + off * 0.5) for x, z in points]
            targets = {"name": "%sPoints%d" % (name, m + 1),
                       "children": [{"name": "T%d" % (i + 1), "position": [x, 0, z]} for i, (x, z) in enumerate(pts)]}
            paths.append(targets)
            people.append({"prefab": "prefabs/civilian.json", "name": civ, "position": [pts[0][0], 0, pts[0][1]],
                           "components": [{"type": "AgentMover", "move_speed": 0},
                                          {"type": "CiviliansPointScript",
                                           "destinationPoints": ["Walkways/%sPoints%d/T%d" % (name, m + 1, i + 1) for i in range(len(pts))],
                                           "CivilianNavmeshAgent": "Civilians/" + civ}]})
    for x, z, yaw in shop_window_spots() + bench_spots():
        n += 1
        people.append(stander("Civilian%02d" % n, x, z, yaw))
    # Each civilian's punch reaction is the CivilianCollisionDetector the prefab puts on its reactions child,
    # which takes the civilian's own state machine; a second one on the root would never be reached.
    return {"name": "Walkways", "children": paths}, {"name": "Civilians", "children": people}


# Vans go north on the east lane of the service road and come back south on its west lane, pulling in at the
# two loading docks, where the carts stop too. A second loop runs the entrance road: west through the
# entrance gate's stop and back west through the taxi rank, across every route between the gate, the taxi
# rank, the parking deck and the main corridor. Lanes never cross, so vans only ever queue behind each other.
SERVICE_LOOP = [(77.5, -50), (77.5, 97), (74.5, 97), (74.5, 68), (69.0, 63), (69.0, 57), (74.5, 52),
                (74.5, -12), (69.0, -17), (69.0, -23), (74.5, -28), (74.5, -50)]
ROAD_LOOP = [(-72, -60), (58, -60), (58, -62), (-72, -62)]
# (name, loop, x, z) of the vans of the mall: two pairs close behind each other on the service road, and
# two on the entrance road, half a lap apart.
VANS = [
    ("Van1", "ServiceLoop", 77.5, -10), ("Van2", "ServiceLoop", 77.5, -16.5),
    ("Van3", "ServiceLoop", 74.5, 30), ("Van4", "ServiceLoop", 74.5, 36.5),
    ("Van5", "RoadLoop", 30, -60), ("Van6", "RoadLoop", -40, -62),
]
VAN_SPEED = 4.0


def van(name, loop, x, z, owner="Traffic"):
    return {"prefab": "prefabs/traffic_car.json", "name": name, "position": [x, 0, z],
            "components": [{"type": "PathMover", "path": "Traffic/" + loop, "speed": VAN_SPEED}]}


def traffic():
    cars = [van(*v) for v in VANS]
    return {"name": "Traffic", "children": [waypoint_path("ServiceLoop", SERVICE_LOOP, loop=True),
                                            waypoint_path("RoadLoop", ROAD_LOOP, loop=True)] + cars}


def ambience():
    # Driving in from the entrance road turns the mall's murmur up; driving out to the service road turns it down.
    zones = []
    for name, x, z, sx, sz in [("MallInside", 0, -44, 20, 4), ("MallOutside", 66, 81, 4, 14)]:
        zones.append({"name": name, "position": [x, 0, z],
                      "components": [{"type": "BoxShape", "sensor": True, "size": [sx, 3, sz], "center": [0, 1.5, 0]},
                                     {"type": "AmbienceManagerScript", "GameObjectInsideAmbienceName": "MallInside",
                                      "GameObjectOutsideAmbienceName": "MallOutside",
                                      "AmbienceMall": "Ambience/MallSound", "GamePlayBGAudioSource": "Ambience/Music"}]})
    return {"name": "Ambience", "children": [
        {"name": "MallSound", "components": [{"type": "SoundEmitter", "clip": "ambience", "loop": True, "autoplay": True, "volume": 0.0}]},
        {"name": "Music", "components": [{"type": "SoundEmitter", "clip": "gameplay_music", "loop": True, "autoplay": True, "volume": 0.7}]},
    ] + zones}


def play_sounds():
    # The sounds that carry the play: engine note, parking fill tone, the clock's last ten seconds, hits.
    def source(name, clip, volume, loop=False, autoplay=False):
        return {"name": name, "components": [{"type": "SoundEmitter", "clip": clip, "loop": loop,
                                              "autoplay": autoplay, "volume": volume}]}
    return {"name": "PlaySounds",
            "components": [{"type": "PlaySounds", "engineNote": "PlaySounds/EngineNote",
                            "parkingTone": "PlaySounds/ParkingTone", "countdownTick": "PlaySounds/CountdownTick",
                            "hitSound": "PlaySounds/HitSound"}],
            "children": [source("EngineNote", "engine_hum", 0.25, loop=True, autoplay=True),
                         source("ParkingTone", "parking_fill", 0.45, loop=True),
                         source("CountdownTick", "countdown_tick", 0.8),
                         source("HitSound", "shopper_hit", 0.9)]}


def passengers():
    figures = []
    for i, (x, z) in enumerate([(-14.5, 69), (-13, 69.5)]):
        figures.append({"prefab": "prefabs/humanoid.json", "name": "Passenger%d" % (i + 1), "position": [x, 0, z], "rotation": [0, 180, 0]})
    return {"name": "Passengers", "components": [{"type": "PassengerScript", "Passengers": "Passengers/Figures"}],
            "children": [{"name": "Figures", "active": False, "children": figures}]}


# Where each cart's steering wheel is, in the cart's own space (from its prefab: Steering plus its Wheel).
CART_WHEELS = [(0, 1.17, 0.30), (0, 1.17, 1.00), (0, 1.02, 0.15), (0, 1.17, 0.85)]


def driver(cart_name, wheel):
    """The figure at the wheel: its hands hold the rim and it looks down the road ahead (IK_Script)."""
    wx, wy, wz = wheel
    base = "ConfiguredVehicles/%s/Driver" % cart_name
    seat_z = wz - 0.5
    return {"name": "Driver", "position": [0, -0.23, seat_z],
            "components": [{"type": "Animator", "graph": "anim/civilian.json"},
                           {"type": "IK_Script", "ikActive": True, "leftHandObj": base + "/GripL",
                            "rightHandObj": base + "/GripR", "lookObj": base + "/Gaze"}],
            "children": [{"prefab": "prefabs/humanoid.json", "name": "Figure"},
                         # In the Driver's space: the rim is 0.5 m ahead of the seat.
                         {"name": "GripL", "position": [wx + 0.17, wy + 0.23, 0.5], "rotation": [-35, 0, 0]},
                         {"name": "GripR", "position": [wx - 0.17, wy + 0.23, 0.5], "rotation": [-35, 0, 0]},
                         {"name": "Gaze", "position": [0, 1.7, 12.0]}]}


def carts():
    out = []
    for i in range(4):
        name = "Cart_%d" % (i + 1)
        out.append({"prefab": "prefabs/carts/cart_%d.json" % (i + 1), "name": name, "active": False,
                    "position": [-20, 0, -60], "children": [driver(name, CART_WHEELS[i])]})
    return {"name": "ConfiguredVehicles", "children": out}


# ------------------------------------------------------------------ levels

def shot(name, eye, look, priority=5):
    """A cut-scene camera: the object looks from eye toward look."""
    ex, ey, ez = eye
    lx, ly, lz = look
    dx, dy, dz = lx - ex, ly - ey, lz - ez
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return {"name": name, "active": False, "position": [ex, ey, ez], "rotation": [pitch, yaw, 0],
            "components": [{"type": "Camera", "fov_degrees": 55, "priority": priority}]}


def _segment_distance(px, pz, ax, az, bx, bz):
    vx, vz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((px - ax) * vx + (pz - az) * vz) / (vx * vx + vz * vz)))
    return math.hypot(px - (ax + vx * t), pz - (az + vz * t))


def _segment_hits_box(a, b, lo, hi):
    """True when the segment a-b (3-D points) passes through the box lo-hi (slab test)."""
    t0, t1 = 0.0, 1.0
    for i in range(3):
        d = b[i] - a[i]
        if abs(d) < 1e-9:
            if a[i] < lo[i] or a[i] > hi[i]:
                return False
            continue
        u, v = (lo[i] - a[i]) / d, (hi[i] - a[i]) / d
        t0, t1 = max(t0, min(u, v)), min(t1, max(u, v))
        if t0 > t1:
            return False
    return True


def view_is_clear(eye, look, margin=1.0):
    """A camera at `eye` sees `look`: it stands on the floor plan, over open floor (not inside or above a
    building), clear of the pillars, and no building stands between it and the point it looks at."""
    ex, ey, ez = eye
    x0, x1, z0, z1 = FLOOR
    if not (x0 + 1 < ex < x1 - 1 and z0 + 1 < ez < z1 - 1):
        return False
    for _, bx0, bx1, bz0, bz1, _ in BLOCKS:
        if bx0 - margin < ex < bx1 + margin and bz0 - margin < ez < bz1 + margin:
            return False
        if _segment_hits_box(eye, look, (bx0, 0.0, bz0), (bx1, WALL_HEIGHT, bz1)):
            return False
    return all(_segment_distance(px, pz, ex, ez, look[0], look[2]) > r + 1.5 for _, px, pz, r, h, _ in PILLARS if h > 2)


def stop_shot(name, stop):
    """A cut-scene camera above a stop, on the first of a ring of places around it from which it sees the stop:
    a camera next to a pillar, or one over a building or behind a wall, sees nothing of the stop."""
    x, z, _ = STOPS[stop]
    look = (x, 0.5, z)
    rings = [[(-10, -12), (10, -12), (-12, 10), (12, 10), (0, -15), (-15, 0), (15, 0), (0, 15)],
             [(-7, -7), (7, -7), (-7, 7), (7, 7), (0, -9), (-9, 0), (9, 0), (0, 9)]]
    for height in (9, 6):
        for ring in rings:
            for ox, oz in ring:
                if view_is_clear((x + ox, height, z + oz), look):
                    return shot(name, (x + ox, height, z + oz), look)
    raise SystemExit("no clear cut-scene camera for " + stop)


def measured_times():
    path = os.path.join(TOOLS, "level_times.json")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        data = json.load(f)
    return {int(k): float(v) for k, v in data.get("seconds", {}).items()}


def intro_shot(sx, sz, heading, centre=(0, 20)):
    """Eye and look-at of a level's opening shot of the cart at (sx, sz): from behind and above the cart
    toward the middle of the mall, turned and brought closer until the camera stands over open floor and
    sees the cart."""
    dx, dz = centre[0] - sx, centre[1] - sz
    dist = math.hypot(dx, dz)
    if dist < 30:  # next to the middle: look the way the cart faces
        dx, dz, dist = math.sin(math.radians(heading)), math.cos(math.radians(heading)), 1.0
    base = math.atan2(dx / dist, dz / dist)
    for back, height in ((25, 30), (18, 22), (12, 15), (8, 10)):
        for turn in (0, 30, -30, 60, -60, 90, -90, 120, -120, 150, -150, 180):
            a = base + math.radians(turn)
            ux, uz = math.sin(a), math.cos(a)
            eye = (sx - ux * back, height, sz - uz * back)
            if view_is_clear(eye, (sx, 0.5, sz)):
                return eye, (sx + ux * back * 0.8, 0, sz + uz * back * 0.8)
    raise SystemExit("no clear opening shot of the cart at %s, %s" % (sx, sz))


def waiting_van(number, spawn_stop, heading):
    if number < 4:
        return None
    x, z, _ = STOPS[spawn_stop]
    for lane_z, lane_dir in ((ROAD_LOOP[0][1], 1), (ROAD_LOOP[2][1], -1)):  # eastbound, westbound
        if abs(z - lane_z) < 0.5 and round(math.sin(math.radians(heading))) == lane_dir:
            # Close enough behind that the cart's tail is inside the van's obstacle sensor (1.8 to 4.4 m
            # ahead of the van's centre) before the van moves.
            return van("WaitingVan", "RoadLoop", x - lane_dir * 4.6, lane_z)
    return None


def level_object(number, level_def, times):
    name = "Level%02d" % number
    base = "Levels/" + name
    spawn_stop, heading = level_def["spawn"]
    sx, sz, _ = STOPS[spawn_stop]
    chain = level_def["chain"]
    objectives, points = [], []
    for i, (stop, kind) in enumerate(chain):
        x, z, place = STOPS[stop]
        obj_name = "Objective%d" % (i + 1)
        marker = {"type": "NavigationMarker", "label": place[0].upper() + place[1:], "show_distance": True}
        points.append({
            "name": obj_name,
            "tag": "ShoppingNow" if kind == "shop" else "Untagged",
            "active": False,
            "position": [x, 0, z],
            "components": [
                {"type": "BoxShape", "sensor": True, "size": [5.5, 3, 5.5], "center": [0, 1.5, 0]},
                {"type": "VehicleParkingScript"},
                marker,
            ],
            "children": [
                {"name": "Pad", "position": [0, 0.02, 0],
                 "components": [model({"shape": "Cylinder", "radius": 2.4, "height": 0.04, "segments": 32},
                                (0.2, 0.9, 0.3, 0.6) if kind == "park" else (0.95, 0.6, 0.1, 0.6), "frame:10", emission=0.8)]},
                {"name": "Beacon", "position": [0, 2.5, 0],
                 "components": [model({"shape": "Cylinder", "radius": 0.15, "height": 5, "segments": 12},
                                (0.3, 1.0, 0.4, 0.5) if kind == "park" else (1.0, 0.7, 0.2, 0.5), emission=1.0)]},
            ],
        })
        objectives.append(base + "/" + obj_name)
    k = len(chain)
    # Intro: a wide shot from behind and above the cart toward the middle of the mall, so the cart stands in
    # the lower part of the frame with the mall ahead of it; then the first stop. Cut-scenes: the stop just
    # reached, from above.
    intro = {"name": "Intro", "active": False, "children": [
        shot("Shot1", *intro_shot(sx, sz, heading)),
        stop_shot("Shot2", chain[0][0]),
    ]}
    cuts = [stop_shot("Cut%d" % (i + 1), chain[i][0]) for i in range(k - 1)]
    end_cut = stop_shot("EndCut", chain[-1][0])
    # Busier as the levels go on: extra shoppers that come with the level object, standing about along the
    # walls (every shopper costs physics and animation each step; a walker costs the crowd's avoidance too).
    crowd = []
    extra = extra_walkers(number)
    spots = standing_spots()
    # About a third walk, in small groups along the shop windows; the rest stand about along the walls.
    walking = min(extra, max(extra - len(spots), round(extra * WALKING_SHARE)))
    standing = min(extra - walking, len(spots))
    for j in range(standing):
        x, z, yaw = spots[j * len(spots) // standing]  # spread over all the walls, not bunched on the first
        crowd.append(stander("Stander%d" % (j + 1), x, z, yaw))
    for j in range(walking):
        group, member = divmod(j, WALK_GROUP)
        walk_name, walk, _ = WALKS[group % len(WALKS)]
        (ax, az), (bx, bz) = walk[0], walk[-1]
        length = math.hypot(bx - ax, bz - az)
        # Groups spread along the walk (a different spread each level); members a pace behind each other.
        t = ((group * 0.37 + number * 0.13) % 1.0) * 0.8 + 0.1 + member * 1.2 / length
        civ = "Walker%d" % (j + 1)
        crowd.append({"prefab": "prefabs/civilian.json", "name": civ,
                      "position": [ax + (bx - ax) * t, 0, az + (bz - az) * t],
                      "components": [{"type": "AgentMover", "path": "Walkways/" + walk_name + "Path", "start_at_closest": True}]})
    spawn = {"name": "Spawn", "position": [sx, 0, sz], "rotation": [0, heading, 0]}
    # From level 4 on, a level that starts on the entrance road starts with a van right behind the cart in its
    # lane: it halts for the cart and follows on when the cart has pulled away.
    level_traffic = []
    waiting = waiting_van(number, spawn_stop, heading)
    if waiting:
        level_traffic.append(waiting)
    limit = DEFAULT_LIMIT
    if number in times:
        limit = 5 * math.ceil(times[number] / allowed_share(number) / 5)
    stats = {
        "type": "LevelStats",
        "time": float(limit),
        "animScene": [base + "/Intro/Shot1", base + "/Intro/Shot2"],
        "scenesTime": [2.0, 1.5],
        "objectives": objectives,
        "spawnPoints": [base + "/Spawn"],
        "missionText": level_def["mission"],
        "CutScenes": [base + "/" + c["name"] for c in cuts],
        "CutScenesTime": [1.5] * (k - 1),
        "EndLevelCutScenes": [base + "/EndCut"],
        "EndLevelCutScenesTime": [2.0],
        "inLevelsObjectives": level_def["steps"],
        "ParkingPoints": objectives,
    }
    assert len(level_def["steps"]) == k - 1, name
    return {"comment": "Level %d of the mall, written by tools/gen_mall.py." % number,
            "object": {"name": name, "active": False, "components": [stats],
                       "children": [intro, spawn] + points + cuts +
                                   [end_cut, {"name": "Crowd", "children": crowd},
                                    {"name": "Traffic", "children": level_traffic}]}}


# ------------------------------------------------------------------ the scene

def interface():
    with open(os.path.join(TOOLS, "interface.json")) as f:
        data = json.load(f)
    canvas = data["object"]
    children = {c["name"]: c for c in canvas["children"]}
    # The alert dialog is never hidden by the game: it gets its own OK button.
    alert = children["AlertDg"]
    if not any(c["name"] == "OkBtn" for c in alert.get("children", [])):
        ok = json.loads(json.dumps(children["ObjectiveDg"]["children"][-1]))
        ok["components"] = [c if c["type"] != "Button" else
                            {"type": "Button", "on_click": [{"target": "Canvas/AlertDg", "component": "object",
                                                            "operation": "set_active", "argument": False}]}
                            for c in ok["components"]]
        alert["children"].append(ok)
    # Level 1's alternative chain steps on a tester's shortcut that players never see (inactive).
    if "StepShortcut" not in children:
        step = json.loads(json.dumps(children["ObjectiveDg"]["children"][-1]))
        step["name"] = "StepShortcut"
        step["active"] = False
        step["components"] = [c if c["type"] != "Button" else
                              {"type": "Button", "on_click": [{"target": "GameManager", "component": "GameManager",
                                                              "operation": "OnUpdateObjectiveCount"}]}
                              for c in step["components"]]
        canvas["children"].append(step)
    return data


def scene():
    walkways, people = civilians()
    static = {"name": "Mall", "children": [floor_object()] + perimeter() +
              [block_object(*b, occludes=True) for b in BLOCKS] + pillar_objects() + shop_objects() + [shop_fronts()] + displays() +
              bench_objects()}
    objects = [
        {"name": "GameManager", "components": [
            {"type": "GameManager", "ConfiguredVehicles": "ConfiguredVehicles", "Levels": "Levels",
             "VehicleCamera": "VehicleCamera", "pauseButton": "Canvas/GeneralUI/PauseBtn",
             "missionInstructionBox": "Canvas/MissionBox", "missionText": "Canvas/MissionBox/MissionText",
             "OnParkingPoints": 1000},
            {"type": "Timer", "timerText": "Canvas/GeneralUI/TimerText", "timeSlider": "Canvas/GeneralUI/TimerSlider"},
            {"type": "SoundEmitter", "clip": "parking_chime", "autoplay": False}]},
        {"name": "UIManager", "components": [
            {"type": "UIManager", "Canvas": "Canvas", "timerRef": "GameManager", "GeneralUI": "Canvas/GeneralUI",
             # One briefing dialog: after each cut-scene the next instruction replaces the last one in it.
             "ObjectiveDg": "Canvas/MissionBox", "VehicleControls": "Canvas/VehicleControls", "PauseDg": "Canvas/PauseDg",
             "CompleteDg": "Canvas/CompleteDg", "FailDg": "Canvas/FailDg", "TimesUpDg": "Canvas/TimesUpDg",
             "AlertDg": "Canvas/AlertDg", "ParkingBtn": "Canvas/ParkingBtn", "TimeCheckerImg": "Canvas/TimeCheckerImg",
             "ObjectiveDescText": "Canvas/MissionBox/MissionText", "GameEconomyText": "Canvas/GeneralUI/CoinText"}]},
        {"name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Sunlight", "intensity": 1.0, "shadows": True}]},
        {"name": "VehicleCamera", "position": [-20, 4, -68],
         "components": [{"type": "Camera", "fov_degrees": 60, "priority": 0}, {"type": "SoundListener"},
                        {"type": "VehicleCamera"}]},
        static,
        walkways,
        people,
        traffic(),
        {"name": "Entrances", "children": gates_and_doors()},
        ambience(),
        play_sounds(),
        passengers(),
        carts(),
        {"name": "Levels", "children": [{"prefab": "levels/main/level_%02d.json" % (i + 1)} for i in range(len(LEVELS))]},
        {"name": "LevelLoader", "components": [{"type": "LevelLoader", "loadingScreen": "Canvas/LoadingScreen",
                                                "fillerImage": "Canvas/LoadingScreen/Bar/Fill"}]},
        {"prefab": "levels/main/interface.json", "name": "Canvas"},
        # Over the interface: opened from the pause dialog.
        {"prefab": "prefabs/settings_dialog.json", "name": "SettingsCanvas"},
        # Last: it makes itself persistent when it is created.
        {"name": "AdsManager", "components": [{"type": "AdsManager", "TestMode": True}]},
    ]
    return {"name": "GamePlay", "objects": objects}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(rounded(data), f, indent=1)
        f.write("\n")


def main():
    times = measured_times()
    for i, level_def in enumerate(LEVELS):
        write(os.path.join(ASSETS, "levels", "main", "level_%02d.json" % (i + 1)), level_object(i + 1, level_def, times))
    write(os.path.join(ASSETS, "levels", "main", "interface.json"), interface())
    write(os.path.join(ASSETS, "scenes", "main", "gameplay.json"), scene())


if __name__ == "__main__":
    main()
