"""The road's traffic as scene data: cars, vans, a truck and a tractor, low-poly, each a body the
traffic controller drives (game/route/TrafficController) with its own looping sound heard about it, and
its "Headlights" and "BrakeLights" whose glow the controller sets. Each has its origin at its body's
middle, the ground half its height below."""
from .nodes import obj, part, prefab, vis

TYRE = "#2a2a2a"
GLASS = "#2c3a48"
LAMP = "#fff3c4"
BRAKE = "#d11a1a"
SOUND_RANGE = 60

# kind: body size [width, height, length], mass, clip, the driver (cruise m/s, acceleration, braking,
# turning radius), paints.
KINDS = {
    "Car": ([1.8, 1.45, 4.2], 1200, "traffic_car", (13, 2.4, 6.5, 5.5),
            ["#c0392b", "#2e86c1", "#f1f1ee", "#27ae60", "#7f8c8d", "#f4d03f"]),
    "Van": ([2.0, 2.1, 4.9], 2000, "traffic_van", (12, 1.8, 6.0, 6.0), ["#ecf0f1", "#5d6d7e", "#d35400"]),
    "Truck": ([2.3, 3.2, 7.6], 6000, "traffic_truck", (10, 1.1, 5.0, 8.0), ["#1f618d", "#922b21"]),
    "Tractor": ([2.0, 2.6, 3.8], 3500, "traffic_tractor", (6, 1.2, 4.5, 5.0), ["#1e8449"]),
}
# The pool of a route scene: at most this many on a level's road at once.
POOL = [("Car", 0), ("Car", 1), ("Car", 2), ("Car", 3), ("Car", 4), ("Car", 5),
        ("Van", 0), ("Van", 1), ("Van", 2), ("Truck", 0), ("Truck", 1), ("Tractor", 0)]


def _wheel(name, x, y, z, radius, width):
    return part(name, [x, y, z], vis("cylinder", [radius * 2, width, radius * 2], TYRE, "tyre"), rotation=[0, 0, 90])


def _lights(w, y, front, back, lamp=0.34):
    """The two lamps each end, in their own objects so that the controller lights each pair."""
    side = w / 2 - 0.3
    head = obj("Headlights", children=[part(n, [x, y, front], vis("box", [lamp, 0.18, 0.05], LAMP))
                                       for n, x in (("L", -side), ("R", side))])
    brake = obj("BrakeLights", children=[part(n, [x, y, back], vis("box", [lamp, 0.16, 0.05], BRAKE))
                                         for n, x in (("L", -side), ("R", side))])
    return [head, brake]


def _car(paint, size):
    w, h, l = size
    g = -h / 2  # the ground
    r = 0.32
    return [
        part("Lower", [0, g + 0.55, 0], vis("box", [w, 0.6, l], paint)),
        part("Cabin", [0, g + 1.1, -0.25], vis("box", [w - 0.2, 0.5, l * 0.52], GLASS)),
        part("Roof", [0, g + 1.38, -0.25], vis("box", [w - 0.24, 0.07, l * 0.5], paint)),
        part("Bumper", [0, g + 0.35, l / 2 - 0.02], vis("box", [w, 0.16, 0.06], "#3a3a3a")),
        *[_wheel(n, x * (w / 2 - 0.08), g + r, z * (l / 2 - 0.8), r, 0.24)
          for n, x, z in (("WheelFL", -1, 1), ("WheelFR", 1, 1), ("WheelBL", -1, -1), ("WheelBR", 1, -1))],
        *_lights(w, g + 0.7, l / 2 + 0.01, -l / 2 - 0.01),
    ]


def _van(paint, size):
    w, h, l = size
    g = -h / 2
    r = 0.36
    return [
        part("Box", [0, g + 1.2, -0.35], vis("box", [w, 1.6, l - 0.7], paint)),
        part("Nose", [0, g + 0.75, l / 2 - 0.35], vis("box", [w, 0.7, 0.7], paint)),
        part("Windscreen", [0, g + 1.45, l / 2 - 0.69], vis("box", [w - 0.16, 0.6, 0.04], GLASS)),
        part("SideWindowL", [-w / 2 - 0.01, g + 1.5, l / 2 - 1.2], vis("box", [0.03, 0.5, 0.9], GLASS)),
        part("SideWindowR", [w / 2 + 0.01, g + 1.5, l / 2 - 1.2], vis("box", [0.03, 0.5, 0.9], GLASS)),
        *[_wheel(n, x * (w / 2 - 0.1), g + r, z * (l / 2 - 0.85), r, 0.26)
          for n, x, z in (("WheelFL", -1, 1), ("WheelFR", 1, 1), ("WheelBL", -1, -1), ("WheelBR", 1, -1))],
        *_lights(w, g + 0.8, l / 2 + 0.01, -l / 2 - 0.01),
    ]


def _truck(paint, size):
    w, h, l = size
    g = -h / 2
    r = 0.5
    cab = 2.0
    return [
        part("Cab", [0, g + 1.55, l / 2 - cab / 2], vis("box", [w, 2.1, cab], paint)),
        part("Windscreen", [0, g + 2.05, l / 2 + 0.01], vis("box", [w - 0.2, 0.8, 0.04], GLASS)),
        part("Cargo", [0, g + 1.85, -cab / 2], vis("box", [w, 2.7, l - cab - 0.2], "#d5d8dc")),
        part("Chassis", [0, g + 0.55, 0], vis("box", [w - 0.4, 0.3, l], "#2b2b2b")),
        *[_wheel(n, x * (w / 2 - 0.12), g + r, z, r, 0.34)
          for n, x, z in (("WheelFL", -1, l / 2 - 1.1), ("WheelFR", 1, l / 2 - 1.1),
                          ("WheelBL", -1, -l / 2 + 1.3), ("WheelBR", 1, -l / 2 + 1.3),
                          ("WheelML", -1, -l / 2 + 2.4), ("WheelMR", 1, -l / 2 + 2.4))],
        *_lights(w, g + 0.8, l / 2 + 0.01, -l / 2 + 0.09),
    ]


def _tractor(paint, size):
    w, h, l = size
    g = -h / 2
    big, small = 0.75, 0.45
    return [
        part("Bonnet", [0, g + 1.05, l / 2 - 0.85], vis("box", [0.9, 0.7, 1.7], paint)),
        part("Seat", [0, g + 1.2, -0.55], vis("box", [1.1, 0.5, 1.2], paint)),
        part("CabRoof", [0, g + 2.5, -0.55], vis("box", [1.3, 0.08, 1.4], "#1a1a1a")),
        *[part(f"Post{k}", [x, g + 1.95, z], vis("box", [0.07, 1.1, 0.07], "#1a1a1a"))
          for k, (x, z) in enumerate(((-0.62, 0.1), (0.62, 0.1), (-0.62, -1.2), (0.62, -1.2)))],
        part("Exhaust", [0.35, g + 1.8, l / 2 - 0.5], vis("cylinder", [0.1, 0.9, 0.1], "#333333")),
        *[_wheel(n, x, g + rad, z, rad, wid)
          for n, x, z, rad, wid in (("WheelFL", -0.7, l / 2 - 0.6, small, 0.3), ("WheelFR", 0.7, l / 2 - 0.6, small, 0.3),
                                    ("WheelBL", -w / 2 + 0.25, -l / 2 + 0.9, big, 0.5),
                                    ("WheelBR", w / 2 - 0.25, -l / 2 + 0.9, big, 0.5))],
        *_lights(1.2, g + 1.2, l / 2 + 0.01, -l / 2 + 0.2, lamp=0.2),
    ]


BUILDERS = {"Car": _car, "Van": _van, "Truck": _truck, "Tractor": _tractor}


def vehicle(kind, look, name=None):
    """One traffic vehicle of `kind` in its `look`th paint, off the road until the controller places
    it: the prefab traffic/<kind><look>."""
    size, mass, clip, (cruise, acceleration, braking, radius), paints = KINDS[kind]
    paint = paints[look % len(paints)]
    o = obj(name or f"{kind}{look}", False, tag="Traffic",
            body={"shape": "box", "size": size, "mass": mass},
            sound={"clip": clip, "loop": True, "playOnAwake": True, "volume": 0.7, "range": SOUND_RANGE},
            components=[{"class": "TrafficVehicle", "fields": {
                "cruise": cruise, "acceleration": acceleration, "deceleration": braking, "turningRadius": radius}}],
            children=BUILDERS[kind](paint, size))
    return prefab(o, f"traffic/{kind}{look}")
