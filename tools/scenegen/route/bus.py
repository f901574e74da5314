"""The route scenes' bus: one rigid body on its wheels with every body, roof, bumper of the bus table
(the garage's choice shows one of each), its fittings, the driver and the boarding zone; and the follow
camera that chases it."""
from .. import bus_art, tables
from ..art import person
from ..nodes import box, obj, prefab

BUS_SIZE = [2.5, 3.2, 11]
# The body (3.2 m high) has its origin at its middle: the ground is 1.6 m below it.
GROUND = -1.6
ZONE_Y = -0.6  # the boarding zone's middle: its volume stands from the ground up to the bus's waist


def bus_y(drive):
    """Where the bus's centre stands when it rests on its wheels on the road: half its height above the
    ground clearance. Every place the bus is put at (start, stops) is at this height."""
    return round(BUS_SIZE[1] / 2 + drive["groundClearance"], 3)


# The bus's follow camera: chase, high chase, cab (over the bonnet, at the driver's eyes) and top, in
# the bus's axes with its origin at the middle of the body; the camera button goes through them.
VEHICLE_CAMERA = {"kind": "follow", "priority": 20, "target": "Bus", "views": [
    {"offset": [0, 3.4, -13], "lookAt": [0, 0.6, 6]},
    {"offset": [0, 9, -19], "lookAt": [0, 0, 8]},
    {"offset": [-0.6, 0.9, 5.8], "lookAt": [-0.6, 0.4, 30]},
    {"offset": [0, 30, -3], "lookAt": [0, 0, 3]},
]}


def variant_parts(table):
    """Every body of the table's buses and every roof, front and back variant, all hidden (the level
    controller shows the chosen ones), around the fittings every bus has."""
    children = [bus_art.bus_body(f"Body{i}", tables.paint(b), GROUND, False, material="BusGate", texture=f"bus{i}_gate")
                for i, b in enumerate(table["buses"])]
    children += bus_art.bus_fittings(GROUND, "BusFlag")
    children += [prefab(obj(f"Roof{i}", False, position=[0, GROUND + 3.25, 0], children=bus_art.roof_parts(i)),
                        f"bus/Roof{i}") for i, _ in enumerate(table["roofs"])]
    children += [prefab(obj(f"Front{i}", False, position=[0, GROUND + 0.6, 0], children=bus_art.front_parts(i)),
                        f"bus/FrontBumper{i}") for i, _ in enumerate(table["frontBumpers"])]
    children += [prefab(obj(f"Back{i}", False, position=[0, GROUND + 0.6, 0], children=bus_art.back_parts(i)),
                        f"bus/BackBumper{i}") for i, _ in enumerate(table["backBumpers"])]
    return children


def route_bus(mode, table, drive, start):
    """The bus, standing at `start` (the first level's start pose)."""
    children = variant_parts(table)
    children += [
        obj("Driver", False, position=[-0.7, GROUND + 1.0, 4.3],
            children=[person("Person", [0, 0, 0], seed=5, shirt="#1f3a5f", animated=False)]),
        # At the door, on the left of the front axle, so it moves with the bus; its disc on the ground
        # shows while the driver is on foot.
        obj("BoardingZone", position=[-2.5, ZONE_Y, 3.5], trigger={"shape": "box", "size": [2.5, 2, 2.5]},
            components=[{"class": mode.boarding}],
            children=[obj("Disc", position=[0, round(0.03 - bus_y(drive) - ZONE_Y, 3), 0],
                          visual=box([2.5, 0.02, 2.5], "#40e06070", "cylinder"))]),
    ]
    if not mode.city:
        children += [obj("SnowPlough", False, position=[0, -1.0, 6.2], visual=box([3.2, 0.9, 0.6], "#ff8c00", "ramp")),
                     obj("SnowChains", False, position=[0, -1.4, 0], visual=box([2.7, 0.2, 8], "#b0b0b0"))]
    segments = mode.bridge_segments()
    return obj("Bus", tag="Player", position=list(start["position"]), rotation=list(start["rotation"]),
               body={"shape": "box", "size": BUS_SIZE, "mass": 8000},
               vehicle=dict({"cameraViews": 4, "cameraView": 0, "maxEngineSoundVolume": 1}, **drive),
               # The bridge components hear the bridge markers through the bus's own body, beside its
               # trigger handler.
               components=[{"class": mode.trigger},
                           {"class": "BridgeElasticity", "fields": {"bridgeSegments": segments["BridgeElasticity"]}},
                           {"class": "BridgeElasticity1", "fields": {"bridgeSegments": segments["BridgeElasticity1"]}}],
               children=children)
