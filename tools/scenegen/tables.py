"""config/buses.json, the one source of what the scenes hold per bus and per variant: the buses in its
order, the variant lists, and the drive block that places the bus on its wheels."""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
BUSES_FILE = ROOT / "config" / "buses.json"


def load(path=BUSES_FILE):
    """The bus table. Keys the generator does not use are left alone, so entries may carry more."""
    table = json.loads(pathlib.Path(path).read_text())
    for key in ("buses", "roofs", "frontBumpers", "backBumpers", "flags", "avatars", "statNames"):
        if not isinstance(table.get(key), list) or not table[key]:
            raise ValueError(f"{path}: \"{key}\" must be a list with at least one entry")
    for k, bus in enumerate(table["buses"]):
        for key in ("name", "ownershipKey", "price", "stats", "livery"):
            if key not in bus:
                raise ValueError(f"{path}: buses[{k}] has no \"{key}\"")
        if not isinstance(bus["livery"], dict) or "paint" not in bus["livery"]:
            raise ValueError(f"{path}: buses[{k}]/livery has no \"paint\"")
    return table


def paint(bus):
    """The colour a bus's body is painted: its livery's, which the renderer draws the stripes over."""
    return bus["livery"]["paint"]


def drive(table):
    """The drive block the route scenes' bus is set up with: the table's shared one, else the first
    bus's own."""
    if "drive" in table:
        return table["drive"]
    return table["buses"][0]["drive"]
