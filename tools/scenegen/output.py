"""The generated scene files as they are written: which files there are, their text (one member a line,
a value that fits on one line kept on one line) and the check that the files under scenes/ are the ones
the tables give."""
import json
import pathlib

from . import menu, yard
from .nodes import PREFAB
from .route.scene import scene as route_scene

WIDTH = 160  # a line's characters, its indentation included, up to which a value stays on one line
OBJECT_WIDTH = 260  # the same for a scene object without children
# Folders under scenes/ that hold nothing but generated files: a file there the generator does not
# write is stale too.
GENERATED_FOLDERS = ("prefabs",)


# The instance's own keys, which replace the prefab root's ("onGround" is where this one stands).
INSTANCE_KEYS = ("name", "position", "rotation", "active", "onGround")
# Whether the marked objects are written as instances of prefabs under scenes/prefabs/ (which the
# scene loader builds as the written-out objects they stand for) or written out in full.
INSTANCES = True


def scenes(table):
    """{path under scenes/: scene data} of every generated scene, its objects written out in full and
    those to become instances marked (nodes.prefab)."""
    return {
        "Menu.json": menu.scene(table),
        "GamePlay.json": yard.scene(table),
        "HolderBus.json": route_scene("city", table),
        "HolderBusSnow.json": route_scene("snow", table),
    }


def generated(table, instances=INSTANCES):
    """{path under scenes/: data} of every generated file: the scenes with the marked objects as
    instances and the prefabs they name (prefabs/...), or with instances=False the scenes written out."""
    written = scenes(table)
    if not instances:
        return {name: written_out(data) for name, data in written.items()}
    prefabs = {}
    files = {name: dict(data, objects=[as_instance(o, prefabs) for o in data["objects"]])
             for name, data in written.items()}
    files.update({path: {"object": root} for path, root in sorted(prefabs.items())})
    return files


def written_out(value):
    """`value` without its prefab marks: every object in full."""
    if isinstance(value, dict):
        return {k: written_out(v) for k, v in value.items() if k != PREFAB}
    if isinstance(value, list):
        return [written_out(v) for v in value]
    return value


def as_instance(o, prefabs):
    """`o`, with every marked object in it an instance; the prefabs it needs are added to `prefabs`
    ({path under scenes/: prefab root}). A marked object that differs from its prefab's first object in
    what the prefab holds is refused, so an instance always loads as the object it stands for."""
    children = [as_instance(c, prefabs) for c in o.get("children", [])]
    if PREFAB not in o:
        return dict(o, children=children) if "children" in o else dict(o)
    path, root_name, own = o[PREFAB]
    own = len(children) if own is None else own
    root = {"name": root_name}
    root.update((k, v) for k, v in o.items() if k not in INSTANCE_KEYS + (PREFAB, "children"))
    if children[:own]:
        root["children"] = children[:own]
    file = f"prefabs/{path}.json"
    first = prefabs.setdefault(file, root)
    # The root's name is the first one's: an instance of another name gives its own.
    if dict(first, name=None) != dict(root, name=None):
        raise ValueError(f"{o['name']} differs from the other instances of {file}: {first} / {root}")
    instance = {"instance": file}
    instance.update((k, o[k]) for k in INSTANCE_KEYS if k in o and not (k == "name" and o[k] == first["name"]))
    if children[own:]:
        instance["children"] = children[own:]
    return instance


def expanded(value, prefabs):
    """`value` with every instance in it replaced by the object it loads as (as the scene loader
    builds it): the prefab's root with the instance's name, position, rotation and active flag, its
    children followed by the instance's."""
    if isinstance(value, list):
        return [expanded(v, prefabs) for v in value]
    if not isinstance(value, dict):
        return value
    out = {k: expanded(v, prefabs) for k, v in value.items() if k not in ("instance", "set")}
    if "instance" not in value:
        return out
    root = expanded(prefabs[value["instance"]]["object"], prefabs)
    root.update((k, out[k]) for k in INSTANCE_KEYS if k in out)
    children = root.get("children", []) + out.get("children", [])
    root.pop("children", None)
    if children:
        root["children"] = children
    return root


def dump(data):
    """The JSON text of `data`; the same data gives the same text. A value that fits within WIDTH stays
    on one line; a scene object's own members go on its first line and its children one a line below."""
    out = []
    _write(data, 0, "", out)
    return "".join(out) + "\n"


def _flat(value):
    # An instance placed on its own is one of thousands of scenery lines, so it is written without
    # the spaces that help a person read the rest.
    if isinstance(value, dict) and "instance" in value and "children" not in value:
        return json.dumps(value, separators=(",", ":"))
    return json.dumps(value, separators=(", ", ": "))


def _write(value, indent, lead, out):
    pad = " " * indent
    flat = _flat(value)
    leaf = isinstance(value, dict) and ("name" in value or "instance" in value) and "children" not in value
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
    """Writes `files` under `folder`, and takes out what the generated folders hold besides (a prefab
    no scene names any more), so what is written is what --check compares."""
    folder = pathlib.Path(folder)
    for name, data in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(dump(data))
    for sub in GENERATED_FOLDERS:
        for path in sorted((folder / sub).rglob("*"), reverse=True):
            name = path.relative_to(folder).as_posix()
            if path.is_file() and name not in files:
                path.unlink()
            elif path.is_dir() and not any(path.iterdir()):
                path.rmdir()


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
