"""The route scenes' canvas: the HUD, then each level's intro, instruction and cut-scene panels, the
pause, completion (with what the level earned) and no-internet panels and the black cover."""
from ..nodes import obj
from ..ui import FULL_SCREEN, GAP, TARGET, button, call, panel, text, ui
from .hud import controller_call, hud
from .level import LEVELS


def intros(hcall):
    return obj("Intro", children=[
        obj(f"Intro{k}", False, ui=ui("panel", FULL_SCREEN, "stretch", color="#00000060"),
            children=[text("Caption", [0, 330, 1400, 80], "center", f"Level {k + 1}: your route today", 40),
                      button("Skip", [-80, 80, 200, TARGET], "bottom-right", "Skip", [hcall("Skip"), hcall("dely1")])])
        for k in range(LEVELS)])


def instructions(hcall):
    return obj("Instructions", children=[
        panel(f"Instruction{k}", f"Level {k + 1}: walk to the bus door, pick the passengers up and "
              "drop them at the last stop",
              [button("Okay", [0, -330, 260, TARGET], "center", "OK", [hcall("okay")])])
        for k in range(LEVELS)])


def cutscene_panels(name, prefix, words):
    return obj(name, children=[panel(f"{prefix}{k}", words, [], color="#00000040") for k in range(LEVELS)])


def end_panel(name, words, hcall, first, extra=()):
    """The pause or completion panel: its own first button above Restart and Home."""
    return panel(name, words, [
        first,
        button("Restart", [0, 80 - (TARGET + GAP), 360, TARGET], "center", "Restart", [hcall("restart_Bus")]),
        button("Home", [0, 80 - 2 * (TARGET + GAP), 360, TARGET], "center", "Home", [hcall("Home_Bus")]), *extra])


COMPLETE = "Canvas/CompletePanel"
RESULTS = f"{COMPLETE}/Results"


def results():
    """What the level earned, on a card right of the buttons: clear of the medium rectangle the
    completion shows at the bottom left, on every screen shape. LevelResults fills and shows it."""
    return obj("Results", False, ui=ui("panel", [520, 40, 600, 440], "center", color="#0b1a2bd9"), children=[
        obj("CoinIcon", ui=ui("image", [-190, 135, 100, 100], "center", color="#ffffff", sprite="icon_coin",
                              text="Coins")),
        text("Coins", [60, 135, 400, 110], "center", "+0", 72, color="#ffd54a"),
        text("Checkpoints", [0, 25, 540, 70], "center", "Checkpoints: 0", 38),
        text("Time", [0, -50, 540, 70], "center", "Time: 0:00", 38),
        text("Next", [0, -145, 560, 90], "center", "", 34, color="#8ff0a4"),
    ])


def results_component():
    """The level controller's neighbour that fills the completion's results."""
    return {"class": "LevelResults", "fields": {
        "panel": COMPLETE, "results": RESULTS, "coins": f"{RESULTS}/Coins",
        "checkpoints": f"{RESULTS}/Checkpoints", "time": f"{RESULTS}/Time", "next": f"{RESULTS}/Next",
        "countSeconds": 1.0}}


def canvas(mode):
    def hcall(op):
        return controller_call(mode, op)

    return obj("Canvas", children=[
        hud(mode),
        intros(hcall),
        instructions(hcall),
        cutscene_panels("PickCutscenes", "Pick", "Passengers are boarding"),
        cutscene_panels("DropCutscenes", "Drop", "Passengers are getting off"),
        end_panel("PausePanel", "Paused", hcall,
                  button("Resume", [0, 80, 360, TARGET], "center", "Resume", [hcall("resume_Bus")])),
        end_panel("CompletePanel", "Level complete", hcall,
                  button("Next", [0, 80, 360, TARGET], "center", "Next level", [hcall("Next_Bus")]), [results()]),
        dict(panel("NoInternetPanel", "No internet connection: connect and try again", [
            button("Close", [0, -180, 360, TARGET], "center", "OK",
                   [call("AdPanelClose", "Close", "Canvas/NoInternetPanel")])]),
             components=[{"class": "AdPanelClose"}]),
        obj("BlackPanel", False, ui=ui("panel", FULL_SCREEN, "stretch", color="#000000ff")),
    ])
