"""A camera for each cut-scene, with the people it shows: the intro swings from the road ahead round the
bus to the driver; the pick-up looks at the passengers walking from the shelter to the door and in, the
drop-off at them getting off and walking away to the stop. Each camera's keys are laid out in the frame
of the bus where it stands (its start, or at the stop), x to its right and z ahead, and written in the
frame of the object they are relative to: the level's BusStart, PickStop or DropStop.

The walkers are the cut-scene's own figures (the waiting ones at the stop go as it starts): a
CutsceneWalk walks them in turn between their places and the door within the cut-scene's 8 seconds."""
import math

from ..art import person
from ..nodes import part
from .centreline import from_frame, to_frame
from .level import PLATFORM, Placer, shelter_place, waiting, waiting_count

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


# The bus's door, in its frame where it stands at a stop: on its right, by the front axle, on the
# ground outside it; and a step into the bus past it, up on its floor, where a boarding passenger goes
# out of sight (the body hides everything inside its side at x 1.25 above its floor).
DOOR = (1.6, 0, 4.3)
INSIDE = (1.0, 0.45, 4.3)
# How the passengers walk (CutsceneWalk): metres a second, seconds between one setting off and the
# next, and from the cut-scene's start to the first.
WALK = {"speed": 1.5, "gap": 0.6, "delay": 0.2}
CUTSCENE = 8.0  # seconds a stop's cut-scene shows, from the moment the waiting passengers go
# Where the passengers go at the drop-off, in the frame of the stop's shelter (x away from the road,
# z along it, y above the ground: on its platform or off it), and how each then stands: the first
# onto the platform facing the road, the last two on past the sign and back along the bus.
ARRIVALS = [((-0.9, PLATFORM, -1.6), -90), ((-0.5, PLATFORM, 0.6), -110), ((-1.3, PLATFORM, 2.2), -70),
            ((-1.6, 0, 4.8), 10), ((-1.5, 0, -5.5), 170)]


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
        # Each from where its twin of the waiting group stands, so the one goes as the other comes.
        at, yaw, places = waiting(k, lv, Placer(lv))
        cut["children"].append(walkers("Boarding", k, f, True, [
            person(f"Passenger{i}", in_frame(f, at, yaw, place), seed=100 * k + i, facing=-90 + yaw - f[1])
            for i, place in enumerate(places)]))
    for k, (cut, lv) in enumerate(zip(parts["DropCutscenes"]["children"], levels)):
        f = frame(lv, poses["Dropposition"][k])
        keys = orbit([3, 0, DOOR[2]], 13, 2.8, 150, 210, [3.5, 1.2, DOOR[2] + 1], [0, 4, 8])
        cut["camera"] = camera(keys, f, anchor(lv, "drop"), f"Levels/Level{k}/DropStop")
        at, yaw = anchor(lv, "drop")
        cut["children"].append(walkers("Arriving", k, f, False, [
            person(f"Passenger{i}", in_frame(f, at, yaw, place), seed=200 * k + i, facing=round(facing + yaw - f[1], 2))
            for i, (place, facing) in zip(range(waiting_count(k)), ARRIVALS)]))


def in_frame(f, origin, yaw, local):
    """`local` (in the frame of `origin` turned by `yaw`; its y a height above the ground) in the frame
    `f` of a cut-scene's walkers, its height kept."""
    x, _, z = to_frame(f[0], f[1], from_frame(origin, yaw, (local[0], 0, local[2])))
    return [round(x, 2), local[1], round(z, 2)]


def walkers(name, k, f, boarding, people):
    """The group of a stop's walkers, in the frame `f` of the bus standing there, on level k's ground;
    refused when the last of them would not be through half a second before the cut-scene ends."""
    group = {"name": name, "position": [round(v, 3) for v in f[0]], "rotation": [0, f[1], 0],
             "components": [{"class": "CutsceneWalk", "fields": dict(
                 door=list(DOOR), inside=list(INSIDE), boarding=boarding, ground=f"Levels/Level{k}", **WALK)}],
             "children": people}
    if walk_seconds(group) > CUTSCENE - 0.5:
        raise ValueError(f"level {k}'s {name} walkers take {walk_seconds(group):.1f} s of a {CUTSCENE:.0f} s cut-scene")
    return group


def walk_seconds(group):
    """Seconds from a stop's cut-scene start until the last of its walkers is through, as CutsceneWalk
    walks them (along straight lines on the ground between their places, the door and the step in,
    each in turn by the length of its way)."""
    fields = group["components"][0]["fields"]
    door, inside = fields["door"], fields["inside"]

    def flat(a, b):
        return math.hypot(a[0] - b[0], a[2] - b[2])

    ways = sorted((flat(p["position"], door) + flat(door, inside) for p in group["children"]),
                  reverse=not fields["boarding"])
    return max(fields["delay"] + i * fields["gap"] + way / fields["speed"] for i, way in enumerate(ways))
