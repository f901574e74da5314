"""The level controller's fields: every object, list and pose it drives, by scene path; and the sounds
it plays."""
from ..nodes import obj, refs
from .level import LEVELS


def sounds():
    out = [obj(n, sound={"clip": clip, "loop": loop, "playOnAwake": loop})
           for n, clip, loop in [("Horn", "horn", True), ("Horn1", "horn_high", True),
                                 ("Checkpoint", "checkpoint", False), ("Checkpoint1", "checkpoint_bell", False),
                                 ("Checkpoint2", "checkpoint_chime", False), ("DoorOpen", "door_open", False),
                                 ("DoorClose", "door_close", False), ("DoorBoard", "door_board", False)]]
    # A horn sounds while its source is enabled (it plays on being enabled); the scene starts with both
    # silent.
    for s in out[:2]:
        s["active"] = True
        s["sound"]["enabled"] = False
    return out


def controller_fields(mode, table, poses):
    """`poses` holds the levels' "startposition", "Thiredpersonposition", "pickposition" and
    "Dropposition" lists."""
    buses = table["buses"]
    fields = {
        "bus": refs("Bus/Body", len(buses)),
        "busgate": [f"bus{i}_gate" for i in range(len(buses))],
        "busgatemesh": "BusGate",
        "thiredperson": "ThirdPerson",
        "thiredpersonobj": "ThirdPersonView",
        "playerRoof": refs("Bus/Roof", len(table["roofs"])),
        "playerFront": refs("Bus/Front", len(table["frontBumpers"])),
        "playerBack": refs("Bus/Back", len(table["backBumpers"])),
        "player": "Bus",
        "canvas": "Canvas/HUD",
        "Vexocamera": "VehicleCamera",
        "blckpanel": "Canvas/BlackPanel",
        "internetpannel": "Canvas/NoInternetPanel",
        "Driver": "Bus/Driver",
        "pickposition": poses["pickposition"],
        "Dropposition": poses["Dropposition"],
        "levels": refs("Levels/Level", LEVELS),
        "instruction": refs("Canvas/Instructions/Instruction", LEVELS),
        "startposition": poses["startposition"],
        "Thiredpersonposition": poses["Thiredpersonposition"],
        "cutscene": refs("Canvas/Intro/Intro", LEVELS),
        "Pickcutscene": refs("Canvas/PickCutscenes/Pick", LEVELS),
        "Dropcutscene": refs("Canvas/DropCutscenes/Drop", LEVELS),
        "Pickpeople": [f"Levels/Level{k}/Passengers" for k in range(LEVELS)],
        "hornbtn": "Canvas/HUD/Horn",
        "arrowbtn": "Canvas/HUD/arrows/ArrowsButton",
        "streeingbtn": "Canvas/HUD/streeings/SteeringButton",
        "camerabtn": "Canvas/HUD/Camera",
        "pausepannel": "Canvas/PausePanel",
        "completepannel": "Canvas/CompletePanel",
        "arrows": "Canvas/HUD/arrows",
        "streeings": "Canvas/HUD/streeings",
        "nextbtn": "Canvas/CompletePanel/Next",
        "Mudp": "Canvas/HUD/MudIndicator",
        "waterp": "Canvas/HUD/WaterIndicator",
        "Doorbtn": "Canvas/HUD/Door",
        "Counter": 250,
        "N": 0,
        "check": "Canvas/HUD/CheckpointCount",
        "emoji": "Canvas/HUD/Emoji",
        "emoji1": "Canvas/HUD/Emoji1",
        "emoji2": "Canvas/HUD/Emoji2",
        "horn": "Sounds/Horn",
        "horn1": "Sounds/Horn1",
        "Checkpoint": "Sounds/Checkpoint",
        "Checkpoint1": "Sounds/Checkpoint1",
        "Checkpoint2": "Sounds/Checkpoint2",
        "doorOpen": "Sounds/DoorOpen",
        "doorClose": "Sounds/DoorClose",
        "doorBoard": "Sounds/DoorBoard",
    }
    if not mode.city:
        fields["snowbus"] = "Bus/SnowPlough"
        fields["snowbus1"] = "Bus/SnowChains"
    return fields
