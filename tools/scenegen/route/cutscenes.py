"""A camera for each cut-scene, with the people it shows: the intro swings from the road ahead round the
bus to the driver; the pick-up looks at the passengers queueing at the door, the drop-off at them
getting off at the stop. Each camera's keys are laid out in the frame of the bus where it stands (its
start, or at the stop), x to its right and z ahead, and written in the frame of the object they are
relative to: the level's BusStart, PickStop or DropStop."""
import math

from ..art import person
from ..nodes import part
from .centreline import from_frame, to_frame

# Whether the cameras' keys are written relative to their stop ("relativeTo"), as the engine reads
# them, or in the level's coordinates from the stop's pose.
RELATIVE = True


def orbit(centre, radius, height, start, end, look, times):
    """Keys of a camera swinging round `centre` from angle `start` to `end` (degrees, 0 along -z,
    90 along +x), looking at `look`."""
    keys = []
    for i, t in enumerate(times):
        a = math.radians(start + (end - start) * i / max(len(times) - 1, 1))
        keys.append({"time": t, "position": [centre[0] + radius * math.sin(a), height, centre[2] - radius * math.cos(a)],
                     "lookAt": list(look)})
    return keys


def intro_keys(k):
    end = 20.0 if k == 0 else 10.0
    return [
        {"time": 0, "position": [10, 9, 45], "lookAt": [0, 1, 5]},
        {"time": end * 0.45, "position": [9, 3.5, 9], "lookAt": [0, 1.5, 0]},
        {"time": end * 0.8, "position": [-9, 2.6, -6], "lookAt": [-3, 1.2, -4]},
        {"time": end, "position": [-10, 2.4, -9], "lookAt": [-6, 1.2, -8]}]


# The bus's door, in its frame where it stands at a stop: on its right, by the front axle.
DOOR = (1.6, 0, 4.3)


def camera(keys, frame, anchor, anchor_path):
    """A path camera with `keys` laid out in `frame` (origin on the road, yaw), written relative to the
    object at `anchor_path` whose pose is `anchor` (position, yaw), or in level coordinates."""
    origin, yaw = frame
    out = []
    for key in keys:
        k = dict(key)
        for name in ("position", "lookAt"):
            p = from_frame(origin, yaw, key[name])
            if RELATIVE:
                p = to_frame(anchor[0], anchor[1], p)
            k[name] = [round(v, 2) for v in p]
        out.append(k)
    c = {"kind": "path", "priority": 30, "path": out}
    if RELATIVE:
        c["relativeTo"] = anchor_path
    return c


def dress_cutscenes(canvas, levels, poses):
    """`levels` the expanded level rows, `poses` the level controller's pose lists."""
    parts = {c["name"]: c for c in canvas["children"]}

    def frame(lv, pose):
        """The bus's frame at a pose: on the road under it, turned along it."""
        x, _, z = pose["position"]
        d = lv.road.distance_of(x, z)
        return (x, lv.road.at(d)[1], z), pose["rotation"][1]

    def anchor(lv, name):
        from .level import Placer, shelter_place
        at = Placer(lv)
        d = lv.markers[name]
        if name == "start":
            return lv.road.at(d), at.yaw(d)
        p, yaw = shelter_place(at, lv, d)
        return (p[0], lv.road.at(d)[1], p[2]), yaw

    for k, (intro, lv) in enumerate(zip(parts["Intro"]["children"], levels)):
        intro["camera"] = camera(intro_keys(k), frame(lv, poses["startposition"][k]), anchor(lv, "start"),
                                 f"Levels/Level{k}/BusStart")
    for k, (cut, lv) in enumerate(zip(parts["PickCutscenes"]["children"], levels)):
        f = frame(lv, poses["pickposition"][k])
        keys = orbit([2.5, 0, DOOR[2]], 12, 3.0, 205, 145, [2.5, 1.2, DOOR[2] - 1], [0, 4, 8])
        cut["camera"] = camera(keys, f, anchor(lv, "pick"), f"Levels/Level{k}/PickStop")
        cut["children"].append(part("Boarding", f[0], rotation=[0, f[1], 0], children=[
            person(f"Passenger{i}", [DOOR[0] + 0.7 + 0.8 * i, 0, DOOR[2] + 0.2 * (i % 2)], seed=100 * k + i, facing=-90)
            for i in range(3 + k % 3)]))
    for k, (cut, lv) in enumerate(zip(parts["DropCutscenes"]["children"], levels)):
        f = frame(lv, poses["Dropposition"][k])
        keys = orbit([3, 0, DOOR[2]], 13, 2.8, 150, 210, [3.5, 1.2, DOOR[2] + 1], [0, 4, 8])
        cut["camera"] = camera(keys, f, anchor(lv, "drop"), f"Levels/Level{k}/DropStop")
        cut["children"].append(part("Arriving", f[0], rotation=[0, f[1], 0], children=[
            person(f"Passenger{i}", [DOOR[0] + 1.5 + 0.9 * i, 0, DOOR[2] + 1.5 + 1.1 * (i % 3)], seed=200 * k + i,
                   facing=r)
            for i, r in zip(range(3 + k % 3), (60, 20, 110, 0, 80))]))
