"""A camera for each cut-scene, with the people it shows: the intro swings from the road ahead round the
bus to the driver; the pick-up looks at the passengers queueing at the door, the drop-off at them
getting off at the stop."""
import math

from ..art import person
from ..nodes import part


def orbit(centre, radius, height, start, end, look, times):
    """Keys of a camera swinging round `centre` from angle `start` to `end` (degrees, 0 along -z,
    90 along +x), looking at `look`."""
    keys = []
    for i, t in enumerate(times):
        a = math.radians(start + (end - start) * i / max(len(times) - 1, 1))
        keys.append({"time": t, "position": [round(centre[0] + radius * math.sin(a), 2), height,
                                             round(centre[2] - radius * math.cos(a), 2)],
                     "lookAt": list(look)})
    return keys


def intro_camera(k, bus):
    end = 20.0 if k == 0 else 10.0
    return {"kind": "path", "priority": 30, "path": [
        {"time": 0, "position": [10, 9, bus[2] + 45], "lookAt": [0, 1, bus[2] + 5]},
        {"time": end * 0.45, "position": [9, 3.5, bus[2] + 9], "lookAt": [0, 1.5, bus[2]]},
        {"time": end * 0.8, "position": [-9, 2.6, bus[2] - 6], "lookAt": [-3, 1.2, bus[2] - 4]},
        {"time": end, "position": [-10, 2.4, bus[2] - 9], "lookAt": [-6, 1.2, bus[2] - 8]}]}


def door_of(stop):
    """The bus's door when it stands at a stop pose."""
    return [1.6, 0, stop["position"][2] + 4.3]


def dress_cutscenes(canvas, starts, picks, drops):
    parts = {c["name"]: c for c in canvas["children"]}
    for k, intro in enumerate(parts["Intro"]["children"]):
        intro["camera"] = intro_camera(k, starts[k]["position"])
    for k, (cut, stop) in enumerate(zip(parts["PickCutscenes"]["children"], picks)):
        door = door_of(stop)
        cut["camera"] = {"kind": "path", "priority": 30,
                         "path": orbit([2.5, 0, door[2]], 12, 3.0, 205, 145, [2.5, 1.2, door[2] - 1], [0, 4, 8])}
        cut["children"].append(part("Boarding", [0, 0, 0], children=[
            person(f"Passenger{i}", [door[0] + 0.7 + 0.8 * i, 0, door[2] + 0.2 * (i % 2)], seed=100 * k + i, facing=-90)
            for i in range(3 + k % 3)]))
    for k, (cut, stop) in enumerate(zip(parts["DropCutscenes"]["children"], drops)):
        door = door_of(stop)
        cut["camera"] = {"kind": "path", "priority": 30,
                         "path": orbit([3, 0, door[2]], 13, 2.8, 150, 210, [3.5, 1.2, door[2] + 1], [0, 4, 8])}
        cut["children"].append(part("Arriving", [0, 0, 0], children=[
            person(f"Passenger{i}", [door[0] + 1.5 + 0.9 * i, 0, door[2] + 1.5 + 1.1 * (i % 3)], seed=200 * k + i,
                   facing=r)
            for i, r in zip(range(3 + k % 3), (60, 20, 110, 0, 80))]))
