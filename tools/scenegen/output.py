"""The generated scene files as they are written: which files there are, their text (one member a line,
a value that fits on one line kept on one line) and the check that the files under scenes/ are the ones
the tables give."""
import json
import pathlib

from . import menu, yard
from .route.scene import scene as route_scene

WIDTH = 160  # a line's characters, its indentation included, up to which a value stays on one line
OBJECT_WIDTH = 260  # the same for a scene object without children
# Folders under scenes/ that hold nothing but generated files: a file there the generator does not
# write is stale too.
GENERATED_FOLDERS = ("prefabs",)


def generated(table):
    """{path under scenes/: scene data} of every generated file."""
    return {
        "Menu.json": menu.scene(table),
        "GamePlay.json": yard.scene(table),
        "HolderBus.json": route_scene("city", table),
        "HolderBusSnow.json": route_scene("snow", table),
    }


def dump(data):
    """The JSON text of `data`; the same data gives the same text. A value that fits within WIDTH stays
    on one line; a scene object's own members go on its first line and its children one a line below."""
    out = []
    _write(data, 0, "", out)
    return "".join(out) + "\n"


def _flat(value):
    return json.dumps(value, separators=(", ", ": "))


def _write(value, indent, lead, out):
    pad = " " * indent
    flat = _flat(value)
    leaf = isinstance(value, dict) and "name" in value and "children" not in value
    if not isinstance(value, (dict, list)) or not value or \
            len(pad) + len(lead) + len(flat) <= (OBJECT_WIDTH if leaf else WIDTH):
        out.append(pad + lead + flat)
        return
    if isinstance(value, dict) and isinstance(value.get("children"), list) and value["children"]:
        own = {k: v for k, v in value.items() if k != "children"}
        head = _flat(own)[:-1] + (", " if own else "") + '"children": ['
        if len(pad) + len(lead) + len(head) <= WIDTH and list(value)[-1] == "children":
            out.append(pad + lead + head + "\n")
            _items([(None, c) for c in value["children"]], indent + 1, out)
            out.append(pad + "]}")
            return
    opening, closing = ("{", "}") if isinstance(value, dict) else ("[", "]")
    out.append(pad + lead + opening + "\n")
    _items(list(value.items()) if isinstance(value, dict) else [(None, v) for v in value], indent + 1, out)
    out.append(pad + closing)


def _items(items, indent, out):
    for i, (key, item) in enumerate(items):
        _write(item, indent, "" if key is None else json.dumps(key) + ": ", out)
        out.append(",\n" if i + 1 < len(items) else "\n")


def write(files, folder):
    folder = pathlib.Path(folder)
    for name, data in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(dump(data))


def stale(fresh, folder):
    """(path, reason) of each file under `folder` that differs from the freshly written `fresh` folder:
    changed, missing, or left over in a generated folder."""
    fresh, folder = pathlib.Path(fresh), pathlib.Path(folder)
    out = []
    for path in sorted(p for p in fresh.rglob("*") if p.is_file()):
        name = path.relative_to(fresh).as_posix()
        mine = folder / name
        if not mine.is_file():
            out.append((name, "missing"))
        elif mine.read_bytes() != path.read_bytes():
            out.append((name, "differs"))
    for sub in GENERATED_FOLDERS:
        for path in sorted(p for p in (folder / sub).rglob("*") if p.is_file()):
            name = path.relative_to(folder).as_posix()
            if not (fresh / name).is_file():
                out.append((name, "no longer generated"))
    return out
