"""The bus as scene data, from the ground (y0 below its origin): its body (paint and windows are the
body's texture), the fittings every bus has, and the roof/rim, front and back bumper variants."""
from .nodes import part, vis

BUS_LENGTH, BUS_WIDTH = 11.0, 2.5


def bus_body(name, colour, y0, active, material=None, texture="livery"):
    v = vis("box", [BUS_WIDTH, 2.75, BUS_LENGTH], colour, texture)
    if material:
        v["material"] = material
    return part(name, [0, y0 + 1.875, 0], v, active=active)


def bus_fittings(y0, flag_material):
    """What every bus has whatever its body: wheels that steer and roll, its headlights and brake
    lights, mirrors, a sign and the flag on its pole at the back."""
    front, back = 3.6, -3.4
    wheels = [part(f"Wheel{n}", [x, y0 + 0.5, z], vis("cylinder", [1.0, 0.42, 1.0], "#ffffff", "tyre", wheel=role),
                   rotation=[0, 0, 90])
              for n, x, z, role in [("FL", -1.12, front, "front"), ("FR", 1.12, front, "front"),
                                    ("BL", -1.12, back, "back"), ("BR", 1.12, back, "back")]]
    half = BUS_LENGTH / 2 + 0.02
    flag = {"shape": "box", "size": [0.03, 0.6, 0.9], "color": "#ffffff", "texture": "flag_0", "material": flag_material}
    return wheels + [
        # Lit by the window: the headlights in the evening, the brake lights while the bus brakes.
        part("Headlights", [0, y0 + 1.0, half], children=[
            part("Left", [-0.85, 0, 0], vis("box", [0.42, 0.26, 0.04], "#fff6d0")),
            part("Right", [0.85, 0, 0], vis("box", [0.42, 0.26, 0.04], "#fff6d0"))]),
        part("Grille", [0, y0 + 1.0, half], vis("box", [0.9, 0.3, 0.03], "#2b2d31")),
        part("BrakeLights", [0, y0 + 1.1, -half], children=[
            part("Left", [-0.95, 0, 0], vis("box", [0.3, 0.4, 0.04], "#d0211c")),
            part("Right", [0.95, 0, 0], vis("box", [0.3, 0.4, 0.04], "#d0211c"))]),
        part("Sign", [0, y0 + 2.98, half], vis("box", [1.7, 0.32, 0.04], "#ffb000")),
        part("MirrorL", [-1.45, y0 + 2.4, half - 0.3], vis("box", [0.1, 0.45, 0.22], "#2b2d31")),
        part("MirrorR", [1.45, y0 + 2.4, half - 0.3], vis("box", [0.1, 0.45, 0.22], "#2b2d31")),
        part("FlagPole", [-1.0, y0 + 3.85, -4.7], vis("cylinder", [0.06, 1.2, 0.06], "#d8d8d8")),
        part("Flag", [-1.0, y0 + 4.12, -5.17], flag),
    ]


RIMS = ["#c8ccd2", "#f4f7fa", "#26282c", "#d4af37"]  # steel, chrome, black, gold


def rims(j):
    """The rims of roof/rim variant j, 2.75 m below the roof: over the hubs of the four wheels, turning
    and rolling with them."""
    return [part(f"Rim{n}", [x, -2.75, z], vis("cylinder", [0.62, 0.44, 0.62], RIMS[j % len(RIMS)], "rim", wheel=role),
                 rotation=[0, 0, 90])
            for n, x, z, role in [("FL", -1.12, 3.6, "front"), ("FR", 1.12, 3.6, "front"),
                                  ("BL", -1.12, -3.4, "back"), ("BR", 1.12, -3.4, "back")]]


def roof_parts(j):
    """Roof/rim variant j on the roof (origin at the top of the body), with its rims."""
    return roof_only(j) + rims(j)


def roof_only(j):
    slab = part("Slab", [0, 0.07, 0], vis("box", [2.3, 0.14, 9.4], "#aab0b8"))
    if j == 1:
        return [slab] + [part(f"Rail{i}", [x, 0.3, 0], vis("box", [0.08, 0.08, 6], "#3a3d42")) for i, x in enumerate((-1.0, 1.0))] + \
               [part(f"Bar{i}", [0, 0.3, z], vis("box", [2.1, 0.08, 0.08], "#3a3d42")) for i, z in enumerate((-2.5, 0, 2.5))] + \
               [part("Case", [0, 0.5, -1.0], vis("box", [1.6, 0.35, 2.4], "#5b6770"))]
    if j == 2:
        return [slab, part("Scoop", [0, 0.4, 3.2], vis("ramp", [1.3, 0.55, 1.8], "#3a3d42"), rotation=[0, 180, 0]),
                part("Vent", [0, 0.3, -2.0], vis("box", [1.2, 0.3, 1.2], "#3a3d42"))]
    if j == 3:
        return [slab, part("LightBar", [0, 0.3, 4.4], vis("box", [2.0, 0.22, 0.35], "#ff9f1a")),
                part("Lamps", [0, 0.3, 4.6], vis("box", [1.6, 0.14, 0.04], "#fff6d0"))]
    return [slab]


def front_parts(j, z=5.6):
    """Front bumper variant j (origin at bumper height)."""
    base = part("Bumper", [0, 0, z], vis("box", [2.6, 0.42, 0.3], "#3a3d42"))
    if j == 1:
        return [base, part("Bar", [0, 0.55, z + 0.35], vis("box", [2.2, 0.1, 0.1], "#b8bcc2"))] + \
               [part(f"Upright{i}", [x, 0.3, z + 0.35], vis("cylinder", [0.1, 0.9, 0.1], "#b8bcc2"))
                for i, x in enumerate((-0.9, -0.3, 0.3, 0.9))]
    if j == 2:
        return [base, part("Lip", [0, -0.22, z + 0.1], vis("ramp", [2.5, 0.15, 0.5], "#c0392b"))]
    return [base]


def back_parts(j, z=-5.6):
    """Back bumper variant j (origin at bumper height)."""
    base = part("Bumper", [0, 0, z], vis("box", [2.6, 0.42, 0.3], "#3a3d42"))
    if j == 1:
        return [base, part("Hitch", [0, -0.1, z - 0.35], vis("box", [0.2, 0.12, 0.5], "#222222")),
                part("Ball", [0, 0.02, z - 0.6], vis("sphere", [0.16, 0.16, 0.16], "#b8bcc2"))]
    if j == 2:
        return [base] + [part(f"Rail{i}", [x, 1.5, z + 0.1], vis("box", [0.06, 2.4, 0.06], "#b8bcc2")) for i, x in enumerate((-0.8, -0.4))] + \
               [part(f"Rung{i}", [-0.6, 0.5 + i * 0.4, z + 0.1], vis("box", [0.4, 0.05, 0.05], "#b8bcc2")) for i in range(6)]
    return [base]
