"""The route HUD. The bottom corners belong to the driving controls the window draws
(config/controls.json): the pedals on the right, the arrows, the wheel or the joystick on the left; the
HUD's buttons sit above them. The door button takes the pedals' place while the driver is on foot. The
minimap and the distance to the next stop stand on the right, below the indicators and left of the
camera's column, above the horns: clear of every button, banner and driving control on a phone, a 16:9
and a 4:3 screen. The route guide (guide.py) shows them while the player drives or walks."""
from ..nodes import obj
from ..ui import FULL_SCREEN, GAP, TARGET, TEXT, button, call, text, ui

CONTROLLER = "LevelController"


def controller_call(mode, op):
    return call(mode.holder, op, CONTROLLER)


# The minimap: its box on the canvas (top-right anchored) and the metres it shows across.
MINIMAP = [-60 - TARGET - GAP + 5, -292, 270, 270]
MINIMAP_METRES = 260


def guidance():
    """The minimap, centred on the bus and turning with it, and under it how far the next stop is."""
    x, y, w, h = MINIMAP
    return [
        obj("Minimap", False, ui=ui("minimap", MINIMAP, "top-right", minimap={"centre": "Bus", "metres": MINIMAP_METRES})),
        # Centred under the map, wider than it so that "Drop-off 1.2 km" keeps its size on a phone; on a
        # dark plate, as the map is, so it reads over snow and sky alike.
        obj("NextStop", False, ui=ui("image", [x + (380 - w) // 2, y - h - 6, 380, 52], "top-right",
                                     color="#0b1a2bc8", text="", fontSize=36)),
    ]


def lock():
    return [obj("Lock", ui=ui("image", [30, 30, 40, 40], "top-right", color="#ffd400", sprite="lock"))]


def hud(mode):
    def hcall(op):
        return controller_call(mode, op)

    return obj("HUD", ui=ui("panel", FULL_SCREEN, "stretch", color="#00000000"), children=[
        button("Pause", [40, -150, TARGET, TARGET], "top-left", "II", [hcall("Pause_Bus")], sprite="icon_pause"),
        button("Horn", [-60, 330, TARGET, TARGET], "bottom-right", "Horn", press=[hcall("hornon")],
               release=[hcall("hornoff")], children=lock(), sprite="icon_horn"),
        button("Horn1", [-60 - TARGET - GAP, 330, TARGET, TARGET], "bottom-right", "Horn 2", press=[hcall("hornon1")],
               release=[hcall("hornoff1")], sprite="icon_horn"),
        button("SoundOff", [40 + TARGET + GAP, -150, TARGET, TARGET], "top-left", "Mute", [hcall("soundoff")],
               sprite="icon_sound_off"),
        button("SoundOn", [40 + 2 * (TARGET + GAP), -150, TARGET, TARGET], "top-left", "Sound", [hcall("soundon")],
               sprite="icon_sound_on"),
        button("Camera", [-60, -160, TARGET, TARGET], "top-right", "Cam", [hcall("camerachange")], children=lock(),
               sprite="icon_camera"),
        button("Door", [-60, 60, 220, 150], "bottom-right", "Door", [call(mode.trigger, "Door", "Bus")], active=False,
               color="#2e7d32ee", sprite="icon_door"),
        button("WatchAd", [-60, -160 - TARGET - GAP, TARGET, TARGET], "top-right", "Ad", [hcall("rewarded")],
               sprite="icon_video"),
        obj("arrows", children=[
            button("ArrowsButton", [40, 450, TARGET, TARGET], "bottom-left", "Buttons", [hcall("arrow")],
                   children=lock(), sprite="icon_arrows")]),
        obj("streeings", children=[
            button("SteeringButton", [40 + TARGET + GAP, 450, TARGET, TARGET], "bottom-left", "Wheel",
                   [hcall("steering")], children=lock(), sprite="icon_wheel")]),
        # Marks the controls in force, as the settings do: the package's mode 0 is the arrows, 2 the wheel.
        obj("SteeringChoice", components=[{"class": "ChoiceGroup", "fields": {
            "members": ["Canvas/HUD/arrows/ArrowsButton", "Canvas/HUD/streeings/SteeringButton"],
            "follows": "control-mode", "values": [0, 2]}}]),
        text("CheckpointCount", [0, -60, 300, 70], "top", "0", 44),
        text("Emoji", [0, -160, 300, 120], "top", "Great!", 48, False, "#ffd400"),
        text("Emoji1", [0, -160, 300, 120], "top", "Super!", 48, False, "#7fff7f"),
        text("Emoji2", [0, -160, 300, 120], "top", "Perfect!", 48, False, "#7fd4ff"),
        # Left of the camera's column, under the top-right banner.
        text("MudIndicator", [-60 - TARGET - GAP, -160, 420, 60], "top-right", "Mud: drive slowly", TEXT, False,
             "#c08040"),
        text("WaterIndicator", [-60 - TARGET - GAP, -230, 420, 60], "top-right", "Water: keep going", TEXT, False,
             "#40a0ff"),
        *guidance(),
    ])
