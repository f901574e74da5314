"""A route scene put together: the level controller, the levels, the bus, the driver on foot with his
view, the vehicle camera, the sounds and the canvas."""
from .. import tables
from ..art import person
from ..nodes import obj, pose
from .bus import VEHICLE_CAMERA, bus_y, route_bus
from .cutscenes import dress_cutscenes
from .hud import CONTROLLER
from .level import LEVELS, level, stop_places
from .modes import Mode
from .panels import canvas, results_component
from .wiring import controller_fields, sounds

ON_FOOT_START = (-6, 0.9, 2)  # where the driver stands at a level's start, beside the bus


def level_poses(drive):
    """Where each level puts the bus (start, at the pick-up, at the drop-off) and the driver on foot."""
    y = bus_y(drive)
    poses = {"startposition": [], "Thiredpersonposition": [], "pickposition": [], "Dropposition": []}
    for k in range(LEVELS):
        pick_z, _, _, drop_z = stop_places(k)
        poses["startposition"].append(pose((0, y, 10)))
        poses["Thiredpersonposition"].append(pose(ON_FOOT_START, (0, 90, 0)))
        poses["pickposition"].append(pose((0, y, pick_z - 6)))
        poses["Dropposition"].append(pose((0, y, drop_z - 6)))
    return poses


def on_foot():
    """The on-foot driver: a capsule that the physics walks (its place is the capsule's centre, so it
    stands on the ground at half its height), and the view it walks relative to, which follows it."""
    return [
        obj("ThirdPerson", tag="ThiredPerson", position=list(ON_FOOT_START),
            body={"shape": "capsule", "size": [0.6, 1.8, 0.6], "mass": 70, "freezeRotation": True},
            walker={"speed": 2.5, "turnSpeed": 540, "stepHeight": 0.3, "view": "ThirdPersonView"},
            # The capsule's middle is its origin: the person stands half its height below it.
            children=[person("Figure", [0, -0.9, 0], seed=5, shirt="#1f3a5f")]),
        obj("ThirdPersonView", position=[ON_FOOT_START[0], ON_FOOT_START[1] + 0.8, ON_FOOT_START[2] - 4],
            camera={"kind": "follow", "priority": 10, "target": "ThirdPerson",
                    "views": [{"offset": [0, 1.6, -4.5], "lookAt": [0, 0.3, 2.5]}]}),
    ]


def scene(mode_name, table):
    mode = Mode(mode_name)
    drive = tables.drive(table)
    poses = level_poses(drive)
    levels = [level(mode_name, k, mode.bridges.get(k)) for k in range(LEVELS)]
    ui = canvas(mode)
    dress_cutscenes(ui, poses["startposition"], poses["pickposition"], poses["Dropposition"])
    objects = [
        obj(CONTROLLER, components=[{"class": mode.holder, "fields": controller_fields(mode, table, poses)},
                                    results_component()]),
        obj("CallAds", components=[{"class": "CallAds"}]),
        obj("Levels", children=levels),
        route_bus(mode, table, drive),
        *on_foot(),
        obj("VehicleCamera", False, position=[0, 6, -8], camera=VEHICLE_CAMERA),
        obj("Sounds", children=sounds()),
        ui,
    ]
    # The flag keeps the picture chosen in the garage: the scene names the material, not its texture.
    return {"name": mode.scene, "objects": objects,
            "materials": [{"name": "BusGate", "mainTexture": "bus0_gate", "textures": {"_BumpMap": "bus_gate_normal"}},
                          {"name": "BusFlag"}]}
