"""The menu's garage showroom."""
import random

from .nodes import part, prefab, vis


def garage_room():
    """The menu's garage: a showroom floor with a turntable under the bus, walls with a roller door
    and shelves, tyres and tool chests, lamps on the walls."""
    r = random.Random(7)
    kids = [
        part("Floor", [0, 0, 0], vis("plane", [44, 0, 44], "#9aa3ab", "floor")),
        part("Turntable", [0, 0.03, 0], vis("cylinder", [14, 0.06, 14], "#3b4148", "concrete")),
        part("Ring", [0, 0.02, 0], vis("cylinder", [14.8, 0.04, 14.8], "#ffb000")),
    ]
    for name, pos, size, rot in [("WallN", [0, 4, 22], [44, 8, 0.4], None), ("WallS", [0, 4, -22], [44, 8, 0.4], None),
                                 ("WallE", [22, 4, 0], [0.4, 8, 44], None), ("WallW", [-22, 4, 0], [0.4, 8, 44], None)]:
        kids.append(part(name, pos, vis("box", size, "#d9dde2", "wall")))
    kids.append(part("Door", [0, 3, 21.75], vis("box", [10, 6, 0.1], "#c7cdd3", "wall")))
    kids.append(part("DoorStripe", [0, 0.3, 21.7], vis("box", [10, 0.6, 0.05], "#ffb000")))
    for i, x in enumerate((-14, 14)):
        kids.append(part(f"Shelf{i}", [x, 1.5, 21.2], vis("box", [6, 3, 1.2], "#5b6770"), children=[
            part(f"Box{j}", [-2 + j * 1.3, 1.7, 0], vis("box", [1.0, 0.6, 0.8], r.choice(["#c0392b", "#2f6fd1", "#f2b807"])))
            for j in range(4)]))
    for i in range(5):
        kids.append(prefab(part(f"Tyre{i}", [-18 + (i % 2) * 0.3, 0.25 + i * 0.45, -17],
                                vis("cylinder", [1.1, 0.42, 1.1], "#ffffff", "tyre"), rotation=[0, 0, 0]),
                           "garage/Tyre", "Tyre"))
    for i, (x, z) in enumerate([(17, -17), (-17, 12), (17, 10)]):
        kids.append(prefab(part(f"Chest{i}", [x, 0.7, z], vis("box", [1.6, 1.4, 0.8], "#c0392b"), children=[
            part("Drawers", [0, 0, -0.41], vis("box", [1.4, 1.1, 0.02], "#8e2a20"))]), "garage/ToolChest", "Chest"))
    for i, (x, z) in enumerate([(-21.6, -8), (-21.6, 8), (21.6, -8), (21.6, 8), (-8, -21.6), (8, -21.6)]):
        kids.append(part(f"Lamp{i}", [x, 6.5, z], vis("box", [0.6 if abs(x) < 20 else 0.2, 0.3, 0.2 if abs(x) < 20 else 0.6], "#fff6d0")))
    return part("Room", [0, 0, 0], children=kids)
