"""A route scene's traffic: the pool of vehicles the traffic controller drives on the level's road
(as many as its route's traffic asks about the bus, at most the pool), all off the road at the start."""
from .. import traffic_art
from ..nodes import obj
from .hud import CONTROLLER

TRAFFIC = "Traffic"


def traffic():
    cars = [traffic_art.vehicle(kind, look) for kind, look in traffic_art.POOL]
    return obj(TRAFFIC, components=[{"class": "TrafficController", "fields": {
        "controller": CONTROLLER, "cars": [f"{TRAFFIC}/{c['name']}" for c in cars]}}], children=cars)
