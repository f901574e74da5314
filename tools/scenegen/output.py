"""The scene files as they are written: one member a line, a short object or list on one line."""
import json
import re

WIDTH = 120  # a line's characters, its indentation included, below which a value stays on one line


def one_line(value):
    return json.dumps(value, separators=(", ", ": "))


def dump(data):
    """The JSON text of `data`, the same every run for the same data."""
    out = []
    _write(data, 0, "", out)
    return "".join(out) + "\n"


def _write(value, indent, lead, out):
    pad = " " * indent
    flat = one_line(value)
    if not isinstance(value, (dict, list)) or len(pad) + len(lead) + len(flat) <= WIDTH or not value:
        out.append(pad + lead + flat)
        return
    opening, closing = ("{", "}") if isinstance(value, dict) else ("[", "]")
    out.append(pad + lead + opening + "\n")
    items = list(value.items()) if isinstance(value, dict) else [(None, v) for v in value]
    for i, (key, item) in enumerate(items):
        _write(item, indent + 1, "" if key is None else json.dumps(key) + ": ", out)
        out.append(",\n" if i + 1 < len(items) else "\n")
    out.append(pad + closing)


def legacy_dump(data):
    text = json.dumps(data, indent=1)
    return re.sub(r"\[\s+(-?[0-9.e+-]+(?:,\s+-?[0-9.e+-]+)*)\s+\]",
                  lambda m: "[" + ", ".join(v.strip() for v in m.group(1).split(",")) + "]", text) + "\n"
