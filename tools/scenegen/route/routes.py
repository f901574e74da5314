"""config/routes.json, the level table: per mode and level the road's control points, its stretches,
the markers by distance along it, the rivers, the land and the scenery. Each row is read, expanded
into its centreline and checked against the buses of config/buses.json; a bad row is refused with the
file, the place in it and the reason."""
import json
import math
import pathlib

from .. import tables
from .centreline import Centreline, turn
from .level import BRIDGE_SAG, MUD, SEGMENT, hanging_chain

ROUTES_FILE = tables.ROOT / "config" / "routes.json"
MODES = ("city", "snow")
LEVELS = 5
SURFACES = ("asphalt", "gravel", "dirt", "snow")
LOOKS = ("grass", "snow")
THEMES = ("town", "country", "forest", "mountain")
TIMES_OF_DAY = ("morning", "noon", "evening")
GRAVITY = 9.81
# Tyre friction, a fraction of the wheel's load, and the share of the bus's weight on its driven rear
# axle: as the physics drives it.
GRIP = 1.1
DRIVEN_SHARE = 0.5
# The grade a bus is let to meet is this fraction of the one it would stall or spin its wheels on:
# the rest is for pulling away from a stop on the slope, the soft ground's drag and the snow.
CLIMB_MARGIN = 0.5
# Metres a bend's radius must keep above half the widest turning circle: room to correct a line.
BEND_MARGIN = 3.0
# Markers in the order a level's rules meet them.
MARKERS = ("start", "pick", "checkpoint0", "mud", "checkpoint1", "ford", "checkpoint2", "bridge", "drop")
BRIDGE_STRAIGHT = 12.0   # metres of straight road a bridge needs before and after its gap
BRIDGE_LEVEL = 0.05      # metres its two banks may differ in height
LAY_BY_WIDTH = 4.0       # metres of a stop's bay beside the road, its shelter standing on it
LAY_BY_BEFORE, LAY_BY_AFTER = 20.0, 10.0  # metres of it before and after the stop
MUD_LENGTH = 30.0
FORD_LENGTH = 20.0


class RouteError(ValueError):
    pass


def drives(buses):
    """Every bus's drive block (its own, else the table's shared one)."""
    shared = buses.get("drive")
    return [b.get("drive", shared) for b in buses["buses"] if b.get("drive", shared)]


def climbable_grade(drive):
    """The steepest grade (rise over run) a bus with this drive block is given. The engine's pull
    makes up for the rolling resistance and leaves `acceleration` on the flat; up a slope of angle a
    gravity takes g sin(a) of it, so the bus stalls where sin(a) = acceleration / g. The pull is held
    by the rear tyres, which slip where it passes grip x their load: tan(a) = GRIP x DRIVEN_SHARE.
    The lower of the two, times CLIMB_MARGIN."""
    stall = math.asin(min(1.0, drive["acceleration"] / GRAVITY))
    slip = math.atan(GRIP * DRIVEN_SHARE)
    return math.tan(min(stall, slip)) * CLIMB_MARGIN


def tightest_bend(drive):
    """The smallest bend radius (m) a bus with this drive block is given: half its turning circle
    (the radius it turns on at full lock) and BEND_MARGIN."""
    return drive["turningCircle"] / 2 + BEND_MARGIN


def limits(buses):
    """(steepest grade, tightest bend radius) every bus of the table can drive."""
    ds = drives(buses)
    return min(climbable_grade(d) for d in ds), max(tightest_bend(d) for d in ds)


def bridge_span(planks):
    return hanging_chain(planks, SEGMENT, BRIDGE_SAG)[1]


class Level:
    """One row expanded: `road` (the centreline), `stretches` [(from, to, width, surface)], `markers`
    {name: distance}, `bridge` (planks, gap from, gap to) or None, `rivers` (the route block's),
    `side_roads` [(Centreline, width, surface)], `terrain`, `scenery` {"theme", "seed"}, `time_of_day`,
    `traffic` (the route block's, None on a road without)."""

    def width_at(self, d):
        return next((w for a, b, w, _ in self.stretches if a <= d < b), self.stretches[-1][2])

    def surface_at(self, d):
        return next((s for a, b, _, s in self.stretches if a <= d < b), self.stretches[-1][3])


def _need(cond, where, why):
    if not cond:
        raise RouteError(f"{where}: {why}")


def _number(v, where, lo=-math.inf, hi=math.inf):
    _need(isinstance(v, (int, float)) and not isinstance(v, bool), where, f"must be a number, not {json.dumps(v)}")
    _need(lo <= v <= hi, where, f"{v} is outside {lo}..{hi}")
    return float(v)


def _traffic(t, where):
    """A level's traffic: vehicles per km about the bus, the road's speed for them, their seed; as
    engine/RouteReader holds them."""
    _keys(t, where, ("perKm", "speed"), ("seed",))
    out = {"perKm": _number(t["perKm"], f"{where}.perKm", 0, 30), "speed": _number(t["speed"], f"{where}.speed", 3, 25)}
    if "seed" in t:
        seed = t["seed"]
        _need(isinstance(seed, int) and not isinstance(seed, bool) and 0 <= seed <= 2147483647, f"{where}.seed",
              "must be a whole number from 0")
        out["seed"] = seed
    return {k: (int(v) if isinstance(v, float) and v.is_integer() else v) for k, v in out.items()}


def _keys(row, where, required, optional=()):
    _need(isinstance(row, dict), where, "must be an object")
    for k in required:
        _need(k in row, where, f"has no \"{k}\"")
    for k in row:
        _need(k in required or k in optional, f"{where}.{k}",
              f"is not one of the keys here ({', '.join(tuple(required) + tuple(optional))})")


def _points(pts, where):
    _need(isinstance(pts, list) and len(pts) >= 2, where, "must list at least two control points [x, z, y]")
    out = []
    for i, p in enumerate(pts):
        _need(isinstance(p, list) and len(p) == 3, f"{where}[{i}]", "must be [x, z, y]")
        out.append(tuple(_number(v, f"{where}[{i}]", -5000, 5000) for v in p))
        if i:
            _need(math.dist(out[-1][:2], out[-2][:2]) >= 2, f"{where}[{i}]", "is within 2 m of the point before")
    return out


def _crossing(road, width, where):
    """Refuses a road that crosses or runs into itself: two samples more than three road widths apart
    along it but nearer in plan than a road width and a margin."""
    cell = 20.0
    grid = {}
    near = width + 2.0
    for i, (x, _, z) in enumerate(road.points):
        grid.setdefault((int(x // cell), int(z // cell)), []).append(i)
    for i, (x, _, z) in enumerate(road.points):
        cx, cz = int(x // cell), int(z // cell)
        for gx in (cx - 1, cx, cx + 1):
            for gz in (cz - 1, cz, cz + 1):
                for j in grid.get((gx, gz), ()):
                    if j <= i or road.distance[j] - road.distance[i] <= 3 * width:
                        continue
                    q = road.points[j]
                    if math.hypot(q[0] - x, q[2] - z) < near:
                        raise RouteError(f"{where}: the road crosses or runs into itself at {road.distance[i]:.0f} m "
                                         f"and {road.distance[j]:.0f} m along it")


def _stretches(rows, where, length):
    _need(isinstance(rows, list) and rows, where, "must list at least one stretch")
    out = []
    for i, s in enumerate(rows):
        at = f"{where}[{i}]"
        _keys(s, at, ("from", "width", "surface"))
        a = _number(s["from"], f"{at}.from", 0)
        _need(i or a == 0, f"{at}.from", "the first stretch starts at 0")
        _need(not out or a > out[-1][0], f"{at}.from", "stretches follow one another along the road")
        _need(a < length, f"{at}.from", f"{a:.0f} m is past the road's end ({length:.0f} m)")
        _need(s["surface"] in SURFACES, f"{at}.surface", f"must be one of {', '.join(SURFACES)}")
        out.append([a, None, _number(s["width"], f"{at}.width", 5, 16), s["surface"]])
    for s, nxt in zip(out, out[1:] + [None]):
        s[1] = nxt[0] if nxt else length
    return [tuple(s) for s in out]


def expand(row, where, buses, bridge_planks=None):
    """The row at `where` (e.g. "config/routes.json: city[3]") expanded and checked; `bridge_planks`
    the planks of the level's bridge, None on a level without one."""
    _keys(row, where, ("points", "stretches", "markers", "terrain", "scenery"), ("name", "rivers", "sideRoads", "timeOfDay", "traffic"))
    grade_limit, radius_limit = limits(buses)
    lv = Level()
    lv.name = row.get("name", "")
    lv.time_of_day = row.get("timeOfDay", "noon")
    _need(lv.time_of_day in TIMES_OF_DAY, f"{where}.timeOfDay", f"must be one of {', '.join(TIMES_OF_DAY)}")
    lv.traffic = _traffic(row["traffic"], f"{where}.traffic") if "traffic" in row else None
    lv.road = Centreline(_points(row["points"], f"{where}.points"))
    length = lv.road.length
    lv.stretches = _stretches(row["stretches"], f"{where}.stretches", length)
    widest = max(s[2] for s in lv.stretches)
    _crossing(lv.road, widest, f"{where}.points")

    # Markers.
    m = row["markers"]
    at = f"{where}.markers"
    _keys(m, at, ("start", "pick", "checkpoints", "mud", "ford", "drop"), ("bridge",))
    checks = m["checkpoints"]
    _need(isinstance(checks, list) and len(checks) == 3, f"{at}.checkpoints", "must list three distances")
    marks = {"start": m["start"], "pick": m["pick"], "mud": m["mud"], "ford": m["ford"], "drop": m["drop"]}
    marks.update({f"checkpoint{i}": c for i, c in enumerate(checks)})
    _need(("bridge" in m) == (bridge_planks is not None), f"{at}",
          "has a bridge on a level without one" if "bridge" in m else "has no \"bridge\" on a level with one")
    if "bridge" in m:
        marks["bridge"] = m["bridge"]
    place = {"checkpoint0": "checkpoints[0]", "checkpoint1": "checkpoints[1]", "checkpoint2": "checkpoints[2]"}
    for name in list(marks):
        marks[name] = _number(marks[name], f"{at}.{place.get(name, name)}", 0)
    ends = {"mud": MUD_LENGTH / 2, "ford": FORD_LENGTH / 2, "start": 8.0, "pick": 10.0, "drop": 4.0}
    if bridge_planks:
        ends["bridge"] = bridge_span(bridge_planks) + 12
    for name, d in marks.items():
        after = ends.get(name, 2.0)
        _need(d + after <= length, f"{at}.{place.get(name, name)}",
              f"{d:.0f} m is past the route's end ({length:.0f} m long; it needs {after:.0f} m of road after it)")
    order = [n for n in MARKERS if n in marks]
    for a, b in zip(order, order[1:]):
        _need(marks[a] < marks[b], f"{at}.{place.get(b, b)}", f"must come after {place.get(a, a)} along the road")
    _need(marks["start"] >= 8, f"{at}.start", "the bus needs 8 m of road behind it")
    lv.markers = marks

    # The grade and the bends against the buses.
    for i, d in enumerate(lv.road.distance[:-1]):
        g = lv.road.grade_at(d + 0.1)
        if abs(g) > grade_limit:
            raise RouteError(f"{where}.points: the road climbs {abs(g) * 100:.1f}% at {d:.0f} m along it, steeper "
                             f"than the weakest bus of config/buses.json climbs ({grade_limit * 100:.1f}%)")
    # In the mud the soft ground takes its share of the pull too.
    mud_limit = min(math.tan(math.asin(max(0.0, d["acceleration"] / GRAVITY - MUD["rollingResistance"])))
                    for d in drives(buses)) * CLIMB_MARGIN
    for dd in range(-int(MUD_LENGTH / 2), int(MUD_LENGTH / 2) + 1, 3):
        g = lv.road.grade_at(marks["mud"] + dd)
        _need(abs(g) <= mud_limit, f"{at}.mud", f"the mud lies on a {abs(g) * 100:.1f}% grade, steeper than the weakest "
              f"bus of config/buses.json climbs in mud ({mud_limit * 100:.1f}%)")
    radius, d = lv.road.tightest_radius()
    _need(radius >= radius_limit, f"{where}.points",
          f"the bend at {d:.0f} m along the road has a radius of {radius:.1f} m, tighter than the widest turning "
          f"circle of config/buses.json takes ({radius_limit:.1f} m)")

    # The bridge: a straight, level stretch with a river in its gorge.
    lv.bridge = None
    if bridge_planks:
        a = marks["bridge"]
        b = a + bridge_span(bridge_planks)
        lv.bridge = (bridge_planks, a, b)
        ya = lv.road.yaw_at(a - BRIDGE_STRAIGHT)
        for d in (a, (a + b) / 2, b, b + BRIDGE_STRAIGHT - 0.5):
            _need(abs(turn(ya, lv.road.yaw_at(d))) < 0.5, f"{at}.bridge",
                  f"the bridge at {a:.0f} m is not on a straight stretch ({BRIDGE_STRAIGHT:.0f} m either side)")
        for d in (a - 6, b, b + 6):
            _need(abs(lv.road.at(d)[1] - lv.road.at(a)[1]) <= BRIDGE_LEVEL, f"{at}.bridge",
                  f"the road is not level across the bridge at {a:.0f} m")
    lv.rivers = _rivers(row.get("rivers", []), f"{where}.rivers", lv)

    # Terrain, scenery, side roads.
    lv.side_roads = []
    for i, sr in enumerate(row.get("sideRoads", [])):
        sat = f"{where}.sideRoads[{i}]"
        _keys(sr, sat, ("points", "width", "surface"), ("loop",))
        _need(sr["surface"] in SURFACES, f"{sat}.surface", f"must be one of {', '.join(SURFACES)}")
        loop = sr.get("loop", False)
        _need(isinstance(loop, bool), f"{sat}.loop", "must be true or false")
        lv.side_roads.append((Centreline(_points(sr["points"], f"{sat}.points"), loop=loop),
                              _number(sr["width"], f"{sat}.width", 4, 16), sr["surface"]))
    if isinstance(row["scenery"], dict) and row["scenery"].get("theme") == "town":
        # Town streets lie flat across: they cross and join one another, and a banked one would meet
        # a level one in a kerb-high step.
        for c in [lv.road] + [c for c, _, _ in lv.side_roads]:
            c.bank = [0.0] * len(c.bank)
    lv.side_roads += [_lay_by(lv, lv.markers[name]) for name in ("pick", "drop")]
    for c, _, _ in lv.side_roads[-2:]:
        # A stop's bay lies flat beside the road, whose bends are behind it.
        c.bank = [0.0] * len(c.bank)
    _rivers_cross_once(lv, f"{where}.rivers")

    t = row["terrain"]
    at = f"{where}.terrain"
    _keys(t, at, ("seed", "relief", "scale", "look"))
    _need(t["look"] in LOOKS, f"{at}.look", f"must be one of {', '.join(LOOKS)}")
    lv.terrain = {"seed": int(_number(t["seed"], f"{at}.seed", 0, 2 ** 31)), "relief": _number(t["relief"], f"{at}.relief", 0, 200),
                  "scale": _number(t["scale"], f"{at}.scale", 50, 2000), "margin": 300, "cell": 4, "look": t["look"]}
    s = row["scenery"]
    _keys(s, f"{where}.scenery", ("theme", "seed"))
    _need(s["theme"] in THEMES, f"{where}.scenery.theme", f"must be one of {', '.join(THEMES)}")
    lv.scenery = {"theme": s["theme"], "seed": int(_number(s["seed"], f"{where}.scenery.seed", 0, 2 ** 31))}
    return lv


def _lay_by(lv, d):
    """A stop's bay: a paved strip along the right of the road by the stop, where its shelter stands."""
    off = lv.width_at(d) / 2 + LAY_BY_WIDTH / 2 - 0.25
    points = []
    for dd in (-LAY_BY_BEFORE, -LAY_BY_BEFORE / 2, 0, LAY_BY_AFTER):
        x, y, z = lv.road.beside(d + dd, off)
        points.append((x, z, y))
    return Centreline(points, smoothing=0), LAY_BY_WIDTH, lv.surface_at(d) if lv.surface_at(d) != "dirt" else "gravel"


def _rivers_cross_once(lv, where):
    """Refuses a river whose straight line across the level meets a road anywhere but at its crossing:
    the road would run through the water there with neither a bridge nor a ford."""
    roads = [(lv.road, True)] + [(c, False) for c, _, _ in lv.side_roads]
    for i, r in enumerate(lv.rivers):
        cx, _, cz = lv.road.at(r["at"])
        a = math.radians(lv.road.yaw_at(r["at"]))
        fx, fz = math.sin(a), math.cos(a)
        reach = r["width"] / 2 + lv.width_at(r["at"]) / 2 + 2
        for k, (road, main) in enumerate(roads):
            for d, (x, _, z) in zip(road.distance, road.points):
                if main and abs(d - r["at"]) < reach + 30:
                    continue
                if not main and math.hypot(x - cx, z - cz) < reach + 30:
                    continue
                if abs((x - cx) * fx + (z - cz) * fz) < reach:
                    what = f"{d:.0f} m along the road" if main else f"side road {k - 1} at {d:.0f} m along it"
                    raise RouteError(f"{where}[{i}]: the river crossing at {r['at']:.0f} m meets the road again, "
                                     f"{what}")


def _rivers(rows, where, lv):
    """The route block's rivers: one under the bridge (its "gap" the bridge's span), one through the
    ford, and any others the row lists by distance."""
    _need(isinstance(rows, list), where, "must be a list")
    out = []
    kinds = set()
    for i, r in enumerate(rows):
        at = f"{where}[{i}]"
        _keys(r, at, ("crossing", "width", "depth"))
        kind = r["crossing"]
        _need(kind in ("bridge", "ford"), f"{at}.crossing", "must be \"bridge\" or \"ford\"")
        _need(kind not in kinds, f"{at}.crossing", f"a second river at the {kind}")
        kinds.add(kind)
        width = _number(r["width"], f"{at}.width", 2, 100)
        depth = _number(r["depth"], f"{at}.depth", 0.2, 40)
        if kind == "bridge":
            _need(lv.bridge is not None, f"{at}.crossing", "the level has no bridge")
            _, a, b = lv.bridge
            _need(width < b - a - 2, f"{at}.width", f"the river must be narrower than the bridge's span ({b - a:.1f} m)")
            y = lv.road.at(a)[1]
            out.append({"at": round((a + b) / 2, 2), "width": width, "bed": round(y - depth, 2),
                        "water": round(y - depth + min(1.5, depth / 3), 2), "bridge": True,
                        "gap": [round(a, 3), round(b, 3)]})
        else:
            _need(width <= FORD_LENGTH, f"{at}.width", f"the ford's water must fit its {FORD_LENGTH:.0f} m zone")
            d = lv.markers["ford"]
            y = min(lv.road.at(d + s)[1] for s in (-width / 2, 0, width / 2))
            out.append({"at": round(d, 2), "width": width, "bed": round(y - depth, 2), "water": round(y + 0.25, 2)})
    _need(lv.bridge is None or "bridge" in kinds, where, "has no river under the bridge")
    _need("ford" in kinds, where, "has no river at the ford")
    return sorted(out, key=lambda r: r["at"])


def load(buses, bridges, path=ROUTES_FILE, text=None):
    """{mode: [Level]} from the table; `bridges` {mode: {level: planks}}."""
    name = path.relative_to(tables.ROOT).as_posix() if path.is_absolute() and tables.ROOT in path.parents \
        else str(path)
    try:
        data = json.loads(text if text is not None else pathlib.Path(path).read_text())
    except json.JSONDecodeError as e:
        raise RouteError(f"{name}: line {e.lineno}: {e.msg}") from None
    _need(isinstance(data, dict), name, "must be an object of modes")
    for mode in data:
        _need(mode in MODES, f"{name}: {mode}", f"is not a mode ({', '.join(MODES)})")
    out = {}
    for mode in MODES:
        rows = data.get(mode)
        _need(isinstance(rows, list) and len(rows) == LEVELS, f"{name}: {mode}", f"must list {LEVELS} levels")
        out[mode] = [expand(row, f"{name}: {mode}[{k}]", buses, bridges[mode].get(k)) for k, row in enumerate(rows)]
    return out
