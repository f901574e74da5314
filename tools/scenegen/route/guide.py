"""What shows the player the way in a route scene, beside the HUD's minimap and distance (hud.py): the
guide that moves them from marker to marker, the beacon it stands on the next marker (a light column
seen from far off) and the arrow it holds over the road ahead of the bus."""
import math

from ..nodes import obj, part, vis
from .hud import CONTROLLER

GUIDE = "#ffc62e"   # the minimap's way and target are drawn in this too
BEACON_HEIGHT = 62  # metres, from a little below the marker it stands on
ARROW_ARM = 5.0     # metres, each arm of the chevron


def beacon():
    """Two columns, a wide faint glow round a brighter core, reaching below the marker so it stands on
    the ground wherever the marker floats above it."""
    middle = BEACON_HEIGHT / 2 - 3
    return obj("Beacon", False, children=[
        part("Glow", [0, middle, 0], vis("cylinder", [4.5, BEACON_HEIGHT, 4.5], "#ffb00070")),
        part("Core", [0, middle, 0], vis("cylinder", [1.4, BEACON_HEIGHT, 1.4], "#ffe066e0")),
    ])


def road_arrow():
    """A chevron pointing along its +z, with a short shaft behind it; the guide floats it over the road
    ahead of the bus, tilted to face the chase camera."""
    tip = 3.6
    arms = []
    for name, turn in (("ArmL", 40), ("ArmR", -40)):
        a = math.radians(turn)
        half = ARROW_ARM / 2
        arms.append(part(name, [-math.sin(a) * half, 0, tip - math.cos(a) * half],
                         vis("box", [1.5, 0.2, ARROW_ARM], GUIDE + "e0"), rotation=[0, turn, 0]))
    return obj("RoadArrow", False, children=arms + [
        part("Shaft", [0, 0, -1.2], vis("box", [1.5, 0.2, 5.5], GUIDE + "e0"))])


def guide():
    return obj("Guide", components=[{"class": "RouteGuide", "fields": {
        "controller": CONTROLLER, "minimap": "Canvas/HUD/Minimap", "distance": "Canvas/HUD/NextStop",
        "beacon": "Guide/Beacon", "arrow": "Guide/RoadArrow", "door": "Bus/BoardingZone",
        "arrowAhead": 28, "arrowLift": 3.2, "arrowTilt": 40, "onFootMetres": 60}}],
        children=[beacon(), road_arrow()])
