"""Scene objects as the scene files hold them."""

# The key that marks an object to be written as an instance of a prefab (see prefab()); it never
# reaches a file.
PREFAB = "$prefab"


def obj(name, active=True, **parts):
    o = {"name": name}
    if not active:
        o["active"] = False
    o.update(parts)
    return o


def box(size, color, shape="box"):
    return {"shape": shape, "size": size, "color": color}


def marker(name, tag, position, size, active=True, surface=None):
    """A tagged trigger the bus drives through, drawn as a faint square on the ground."""
    trigger = {"shape": "box", "size": size}
    if surface:
        trigger["surface"] = surface
    return obj(name, active, tag=tag, position=position, trigger=trigger,
               visual=box([size[0], 0.05, size[2]], "#ffffff40"))


def pose(p, r=(0, 0, 0)):
    return {"position": list(p), "rotation": list(r)}


def vis(shape, size, color, texture=None, **extra):
    """A visual with its size rounded to the millimetre."""
    v = {"shape": shape, "size": [round(s, 3) for s in size], "color": color}
    if texture:
        v["texture"] = texture
    v.update(extra)
    return v


def part(name, position, visual=None, rotation=None, active=True, children=None):
    """A piece of the art, placed to the millimetre."""
    o = {"name": name}
    if not active:
        o["active"] = False
    o["position"] = [round(p, 3) for p in position]
    if rotation:
        o["rotation"] = list(rotation)
    if visual:
        o["visual"] = visual
    if children:
        o["children"] = children
    return o


def solid(o, shape, size):
    """Makes the piece `o` a static collider (mass 0) of `shape` and `size` about its own origin: what the
    bus stops against and the driver walks round. Its parts' visuals are what is seen; this is the
    simple shape that stands for them."""
    o["body"] = {"shape": shape, "size": [round(s, 3) for s in size], "mass": 0}
    return o


def with_detail(o, detail):
    """Sets the quality level a piece and all its parts need."""
    if detail:
        if "visual" in o:
            o["visual"]["detail"] = detail
        for c in o.get("children", []):
            with_detail(c, detail)
    return o


def refs(base, n):
    """Paths base0 .. base(n-1)."""
    return [f"{base}{i}" for i in range(n)]


def prefab(o, path, root=None, own=None):
    """Marks `o` to be written as an instance of scenes/prefabs/<path>.json, the prefab's root named
    `root` (default o's name). The prefab holds o but for its name, position, rotation and active flag,
    which each instance gives, with o's first `own` children (default all); an instance appends the
    rest. Every object marked with one path must be the same in what the prefab holds."""
    o[PREFAB] = (path, root or o["name"], own)
    return o
