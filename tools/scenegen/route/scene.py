"""A route scene put together: the level controller, the levels, the bus, the driver on foot with his
view, the vehicle camera, the sounds and the canvas."""
import functools

from .. import tables
from ..art import person
from ..nodes import obj, pose
from . import routes
from .bus import VEHICLE_CAMERA, bus_y, route_bus
from .centreline import from_frame
from .cutscenes import dress_cutscenes
from .guide import guide
from .hud import CONTROLLER
from .level import LEVELS, Placer, level
from .modes import Mode
from .panels import canvas, results_component
from .traffic import traffic
from .wiring import controller_fields, sounds

# Where the driver stands at a level's start, in the bus's frame at its start (on the road): on its
# left, behind its door; and turned to face it.
ON_FOOT_START = (-6, 0.9, -8)
ON_FOOT_TURN = 90
STOP_BEHIND = 6  # metres the bus stops short of a stop's marker


@functools.lru_cache(maxsize=None)
def _routes(text, buses_text):
    import json
    buses = json.loads(buses_text)
    return routes.load(buses, {m: Mode(m).planks() for m in routes.MODES}, text=text)


def level_table(table, path=routes.ROUTES_FILE):
    """{mode: [expanded level]} of config/routes.json, checked against the bus table."""
    import json
    return _routes(path.read_text(), json.dumps(table, sort_keys=True))


def level_poses(drive, levels):
    """Where each level puts the bus (start, at the pick-up, at the drop-off) and the driver on foot."""
    y = bus_y(drive)
    poses = {"startposition": [], "Thiredpersonposition": [], "pickposition": [], "Dropposition": []}
    for lv in levels:
        at = Placer(lv)
        m = lv.markers

        def bus_at(d):
            position, rotation = at.on_road(d, y)
            return pose(position, rotation)

        poses["startposition"].append(bus_at(m["start"]))
        road = lv.road.at(m["start"])
        yaw = at.yaw(m["start"])
        foot = from_frame(road, yaw, ON_FOOT_START)
        poses["Thiredpersonposition"].append(pose([round(v, 2) for v in foot], (0, round(yaw + ON_FOOT_TURN, 2), 0)))
        poses["pickposition"].append(bus_at(m["pick"] - STOP_BEHIND))
        poses["Dropposition"].append(bus_at(m["drop"] - STOP_BEHIND))
    return poses


def on_foot(start):
    """The on-foot driver: a capsule that the physics walks (its place is the capsule's centre, so it
    stands on the ground at half its height), and the view it walks relative to, which follows it.
    `start` is the first level's on-foot pose."""
    p, yaw = start["position"], start["rotation"][1] - ON_FOOT_TURN
    view = from_frame(p, yaw, (0, 0.8, -4))
    return [
        obj("ThirdPerson", tag="ThiredPerson", position=list(p),
            body={"shape": "capsule", "size": [0.6, 1.8, 0.6], "mass": 70, "freezeRotation": True},
            walker={"speed": 2.5, "turnSpeed": 540, "stepHeight": 0.3, "view": "ThirdPersonView"},
            # The capsule's middle is its origin: the person stands half its height below it.
            children=[person("Figure", [0, -0.9, 0], seed=5, shirt="#1f3a5f")]),
        obj("ThirdPersonView", position=[round(v, 2) for v in view],
            camera={"kind": "follow", "priority": 10, "target": "ThirdPerson",
                    "views": [{"offset": [0, 1.6, -4.5], "lookAt": [0, 0.3, 2.5]}]}),
    ]


def scene(mode_name, table):
    mode = Mode(mode_name)
    drive = tables.drive(table)
    table_levels = level_table(table)[mode_name]
    poses = level_poses(drive, table_levels)
    levels = [level(mode_name, k, lv, mode.bridges.get(k)) for k, lv in enumerate(table_levels)]
    ui = canvas(mode)
    dress_cutscenes(ui, table_levels, poses)
    objects = [
        obj(CONTROLLER, components=[{"class": mode.holder, "fields": controller_fields(mode, table, poses)},
                                    results_component()]),
        obj("CallAds", components=[{"class": "CallAds"}]),
        obj("Levels", children=levels),
        route_bus(mode, table, drive, poses["startposition"][0]),
        *on_foot(poses["Thiredpersonposition"][0]),
        obj("VehicleCamera", False, position=[0, 6, -8], camera=VEHICLE_CAMERA),
        obj("Sounds", children=sounds()),
        guide(),
        traffic(),
        ui,
    ]
    # The flag keeps the picture chosen in the garage: the scene names the material, not its texture.
    return {"name": mode.scene, "objects": objects,
            "materials": [{"name": "BusGate", "mainTexture": "bus0_gate", "textures": {"_BumpMap": "bus_gate_normal"}},
                          {"name": "BusFlag"}]}
