"""scenes/Menu.json: the main menu, the route and level choice, the garage (its showroom with every bus
and variant of the bus table, and the panel that chooses, buys and dresses them), settings, exit,
profile and the loading screens."""
from . import bus_art, tables
from .garage import garage_room
from .nodes import obj, prefab, refs
from .ui import FULL_SCREEN, call, ui

MENU = "Menu"
PANEL = "#0f2236cc"
BUTTON = "#35607f"
CLICK = call("MenuController", "PlayclickSound", MENU)
SELECTION = "Canvas/PlayersPanel"
LEVELS = 5
QUALITY_LEVELS = ["Very Low", "Low", "Medium", "High", "Very High", "Ultra"]
# The garage camera's stations round the turntable: (position, rotation).
STATIONS = [([0, 3, -10], [10, 0, 0]), ([10, 3, 0], [10, -90, 0]), ([0, 3, 10], [10, 180, 0]),
            ([-10, 3, 0], [10, 90, 0])]
GOLD = "#ffd54a"
# Sizes that stay usable on a phone, where the canvas's 1080 units are 390 CSS px: a touch target's
# side (44 CSS px) and the smallest text (12 CSS px).
TARGET = 122
SMALL_TEXT = 36
GAP = 10
# Clear of the banners: the standard ones take the top 123 units of both corners, and the settings,
# quit and "not enough coins" screens' rectangle the bottom left, 738 units wide and 615 high.
BELOW_BANNERS = 140
# Every screen's title sits in one place at the top, on a plate; the main menu's types itself out, and
# every other screen's plate, drawn after it, covers it there.
TITLE_RECT = [0, -BELOW_BANNERS, 640, 110]
TITLE_SIZE = 60
# The screens that show the rectangle keep their content right of it: this far right of the middle.
CLEAR_OF_RECTANGLE = 280
# The variant of each garage list the showroom shows before the player picks (the flag material's
# and the avatar picture's first entry too), so the marks start on it.
SHOWN_FIRST = 0
# The garage panel's rows of variant buttons: (row name, label, table list, MenuController op), in two
# blocks along the bottom, three rows each (the driver's row ends the right one).
VARIANT_ROWS = [("Roofs", "Roof", "roofs", "changeRim"), ("FrontBumpers", "Front bumper", "frontBumpers",
                                                         "changeFrontBumper"),
                ("BackBumpers", "Back bumper", "backBumpers", "changeBackBumper"),
                ("Flags", "Flag", "flags", "changeFlag"), ("Avatars", "Avatar", "avatars", "changeavatar")]
ROW_LABEL = 160
VARIANT_WIDTH = 136


def menu_call(op, arg=None):
    return call("MenuController", op, MENU, arg)


def mbutton(name, rect, anchor, label, *calls, click=True, color=BUTTON, size=36, active=True, children=None,
            **extra):
    """A menu button: the click sound, then its calls. `selected` marks it chosen (written only when
    it is)."""
    if not extra.get("selected", True):
        del extra["selected"]
    u = ui("button", rect, anchor, color=color, text=label, fontSize=size, **extra)
    u["onClick"] = ([CLICK] if click else []) + list(calls)
    o = obj(name, active, ui=u)
    if children:
        o["children"] = children
    return o


def mtext(name, rect, anchor, words, size=36, color="#ffffff", **parts):
    return obj(name, ui=ui("text", rect, anchor, color=color, text=words, fontSize=size), **parts)


def image(name, rect, anchor, color, sprite, words, active=True, children=None):
    o = obj(name, active, ui=ui("image", rect, anchor, color=color, sprite=sprite, text=words))
    if children:
        o["children"] = children
    return o


def screen(name, children, color=PANEL, active=True, **parts):
    o = {"name": name, "ui": ui("panel", FULL_SCREEN, "stretch", color=color)}
    if not active:
        o["active"] = False
    o.update(parts)
    o["children"] = children
    return o


def back(op, *before):
    return mbutton("Back", [40, -BELOW_BANNERS, 240, TARGET], "top-left", "Back", *before, menu_call(op))


def heading(words):
    """A screen's title on its plate, where the main menu's typing title is."""
    return obj("Title", ui=ui("panel", TITLE_RECT, "top", color="#0f2236"),
               children=[mtext("Text", [0, 0, TITLE_RECT[2] - 40, TITLE_RECT[3]], "center", words, TITLE_SIZE, GOLD)])


def choice_group(members, follows=None, values=None):
    """The component that marks the chosen one of `members` (paths) as selected."""
    fields = {"members": members}
    if follows:
        fields["follows"] = follows
    if values:
        fields["values"] = values
    return {"class": "ChoiceGroup", "fields": fields}


def choose(group, index):
    return call("ChoiceGroup", "Choose", group, index)


# A screen that asked for the bottom-left rectangle hides it on every way out, and every way into a
# driving scene hides it too: a rectangle left up would lie over the steering controls there.
HIDE_RECTANGLE = menu_call("hide")


def coins(rect=(-40, -150, 160, 60)):
    return mtext("Coins", list(rect), "top-right", "0",
                 children=[image("CoinIcon", [-56, 0, 52, 52], "left", "#ffffff", "icon_coin", "Coins")])


# --- the scene's controllers ---

def sound_controller():
    return obj("SoundController", components=[{"class": "SoundController", "fields": {
        "click": "SoundController/Click", "BGMusic": "SoundController/BGMusic",
        "musicOff": "Canvas/SettingsPanel/MusicButton/MusicOff", "musicOn": "Canvas/SettingsPanel/MusicButton/MusicOn",
        "soundOff": "Canvas/SettingsPanel/SoundButton/SoundOff", "soundOn": "Canvas/SettingsPanel/SoundButton/SoundOn"}}],
        children=[obj("Click", sound={"clip": "button_click", "loop": False, "playOnAwake": False, "volume": 1.0}),
                  obj("BGMusic", sound={"clip": "menu_music", "loop": True, "playOnAwake": False, "volume": 0.6})])


def loading():
    return obj("Loading", components=[{"class": "Loading", "fields": {
        "loadingScreen": "Canvas/LoadingScreen", "loadingSlider": "Canvas/LoadingScreen/BarBack/BarFill",
        "loadingText": "Canvas/LoadingScreen/Percent"}}])


def menu_controller(table):
    return obj(MENU, components=[{"class": "MenuController", "fields": {
        "Profilerpanel": "Canvas/ProfilePanel",
        "playerTruckTR": refs("Garage/Roofs/Roof", len(table["roofs"])),
        "playerFrontBumper": refs("Garage/FrontBumpers/FrontBumper", len(table["frontBumpers"])),
        "playerBackBumper": refs("Garage/BackBumpers/BackBumper", len(table["backBumpers"])),
        "FlagM": "BusFlag",
        "FlagT": refs("flag_", len(table["flags"])),
        "avatar": refs("avatar_", len(table["avatars"])),
        "avatar1": "Canvas/PlayersPanel/Driver/Avatar",
        "manpanel": "Canvas/PlayersPanel/Driver/ManPanel",
        "girlpannel": "Canvas/PlayersPanel/Driver/GirlPanel",
        "MainMenuPanel": "Canvas/MainMenuPanel",
        "ExitPanel": "Canvas/ExitPanel",
        "SettingsPanel": "Canvas/SettingsPanel",
        "LevelsPanel": "Canvas/LevelsPanel",
        "LevelsPanelS": "Canvas/LevelsPanelS",
        "PlayersPanel": "Canvas/PlayersPanel",
        "ModePanel": "Canvas/ModePanel",
        "UserMoney": "Canvas/MainMenuPanel/Coins",
        "UserMoney1": "Canvas/PlayersPanel/Coins",
        "levelButtons": refs("Canvas/LevelsPanel/Level", LEVELS),
        "levelButtonSprite": "city_level_open",
        "levelButtonsS": refs("Canvas/LevelsPanelS/Level", LEVELS),
        "levelButtonSpriteS": "snow_level_open",
        "loadingpanel": "Canvas/LoadingSnow",
        "loadingpanel1": "Canvas/LoadingCity"}}, {"class": "CallAds", "fields": {}}])


# --- the garage's showroom ---

def variants(name, entries, y, kind):
    """One object per variant at height y, the first shown; each the bus's prefab of its kind."""
    return [prefab(dict({"name": f"{name}{j}", "active": j == SHOWN_FIRST, "position": [0, y, 0]}, children=parts), f"bus/{kind}{j}")
            for j, parts in enumerate(entries)]


def showroom(table):
    buses = [{"name": f"Bus{i}", "active": i == 0, "position": [0, 0, 0], "tag": "Player",
              "children": [bus_art.bus_body("Body", tables.paint(b), 0, True, texture=f"bus{i}_gate")]
              + bus_art.bus_fittings(0, "BusFlag")}
             for i, b in enumerate(table["buses"])]
    return obj("Garage", children=[
        garage_room(),
        obj("Buses", children=buses),
        obj("Roofs", children=variants("Roof", [bus_art.roof_parts(j) for j in range(len(table["roofs"]))], 3.25, "Roof")),
        obj("FrontBumpers", children=variants("FrontBumper", [bus_art.front_parts(j)
                                                              for j in range(len(table["frontBumpers"]))], 0.6, "FrontBumper")),
        obj("BackBumpers", children=variants("BackBumper", [bus_art.back_parts(j)
                                                            for j in range(len(table["backBumpers"]))], 0.6, "BackBumper")),
        obj("Stations", children=[obj(f"Station{i}", position=p, rotation=r) for i, (p, r) in enumerate(STATIONS)]),
        obj("Targets", children=[obj(f"Target{i}", position=[0, -0.6, 0]) for i in range(len(STATIONS))]),
    ])


def garage_camera():
    return obj("GarageCamera", position=list(STATIONS[0][0]), rotation=list(STATIONS[0][1]),
               components=[{"class": "CameraRot", "fields": {
                   "cameraPositions": refs("Garage/Stations/Station", len(STATIONS)),
                   "cartargets": refs("Garage/Targets/Target", len(STATIONS)), "distance": 15}}],
               camera={"kind": "fixed", "fieldOfView": 68})


# --- the canvas's panels ---

def main_menu():
    return screen("MainMenuPanel", [
        obj("TitlePlate", ui=ui("panel", TITLE_RECT, "top", color="#0f2236")),
        coins(),
        mbutton("PlayButton", [0, 170, 420, TARGET], "center", "Play", menu_call("LoadMode"), color="#2e9e4f"),
        mbutton("GarageButton", [0, 20, 420, TARGET], "center", "Garage", menu_call("LoadPlayers")),
        mbutton("SettingsButton", [0, -130, 420, TARGET], "center", "Settings", menu_call("LoadSettings")),
        mbutton("ExitButton", [0, -280, 420, TARGET], "center", "Quit", menu_call("LoadExit")),
        mbutton("QuickDrive", [-40, 40, 300, 100], "bottom-right", "Quick drive", HIDE_RECTANGLE,
                call("Loading", "Scene", "Loading", "HolderBus")),
        mbutton("RateUs", [40, 40, 220, 80], "bottom-left", "Rate us", menu_call("RateUs")),
        mbutton("Privacy", [280, 40, 220, 80], "bottom-left", "Privacy", menu_call("Privacy")),
        mbutton("MoreGames", [520, 40, 220, 80], "bottom-left", "More games", menu_call("MoreGames")),
        mbutton("CrossPromotion", [760, 40, 300, 80], "bottom-left", "Try our other game", menu_call("crosspromotion")),
    ], color="#0f223640")


def title():
    """The main menu's title, typed out once when the menu starts; it stays up, and the other screens'
    title plates cover it (shown again, it would type nothing)."""
    return mtext("Title", TITLE_RECT, "top", "Choose your route", TITLE_SIZE, GOLD,
                 components=[{"class": "AutoTypeText", "fields": {"letterPause": 0.2, "music": True}}])


def mode_panel():
    return screen("ModePanel", [
        heading("Route mode"),
        mbutton("City", [-300, 0, 460, 200], "center", "City and off-road", menu_call("LoadLevels")),
        mbutton("Snow", [300, 0, 460, 200], "center", "Snow", menu_call("LoadLevelsSnow")),
        back("LoadMenu"),
    ], active=False)


def levels_panel(name, words, sprite, op):
    marks = [prefab(image("Locked", [-8, -8, 40, 40], "top-right", "#ffd400", "icon_lock", "Locked"), "ui/LevelLocked"),
             prefab(image("Open", [-8, -8, 40, 40], "top-right", "#4cd964", "icon_open", "Open", active=False),
                    "ui/LevelOpen")]
    return screen(name, [heading(words)] + [
        mbutton(f"Level{k}", [-480 + 240 * k, 0, 200, 200], "center", f"Level {k + 1}", HIDE_RECTANGLE,
                menu_call(op, k), color="#2e6e9e", sprite=sprite, interactable=False, lockedShake=True,
                children=[dict(m) for m in marks])
        for k in range(LEVELS)] + [back("LoadMode")], active=False)


def selection_fields(table):
    bars = [f"{SELECTION}/Stats/Stat{i}/Bar" for i in range(len(table["statNames"]))]
    buses = table["buses"]
    return {
        "_CarStats": [{"CarName": b["name"], "CarStatsFillImg": list(bars), "Stats": b["stats"]} for b in buses],
        "players": refs("Garage/Buses/Bus", len(buses)),
        "Fillbar": bars,
        "PlayButton": f"{SELECTION}/PlayButton",
        "CarPrice": [b["price"] for b in buses],
        "CarPriceText": f"{SELECTION}/Price/PriceText",
        "nextarrow": f"{SELECTION}/NextArrow",
        "prevarrow": f"{SELECTION}/PrevArrow",
        "CarPrefName": [b["ownershipKey"] for b in buses],
        "BuyButton": f"{SELECTION}/BuyButton",
        "rewardButton": f"{SELECTION}/RewardButton",
        "LockButton": f"{SELECTION}/Lock",
        "tractorprice": f"{SELECTION}/Price",
        "NotEnoughMoneyPanel": f"{SELECTION}/NotEnoughMoney",
        "internetPanel": f"{SELECTION}/NoInternet",
    }


def selection_call(op):
    return call("PlayerSelectionController", op, SELECTION)


def notice(name, words, components):
    """A notice over the garage that its OK button closes: a shade that keeps the finger from the
    garage under it, and a card right of the bottom-left rectangle that "not enough coins" asks for."""
    return {"name": name, "active": False,
            "ui": ui("panel", FULL_SCREEN, "stretch", color="#00000099"),
            "components": components,
            "children": [obj("Card", ui=ui("panel", [CLEAR_OF_RECTANGLE, 40, 800, 400], "center", color="#0b1a2bf2",
                                           text=words, fontSize=44)),
                         mbutton("Close", [CLEAR_OF_RECTANGLE, -60, 360, TARGET], "center", "OK",
                                 call("AdPanelClose", "Close", f"{SELECTION}/{name}"))]}


# The garage's layout, on the canvas: along the top the way back, the title, the coins and the test
# drive; under them the bus's name and stats on the left and what it costs, or that it is owned, with
# its buttons and the camera's views on the right; the browse arrows either side of the bus; the rows
# of parts in two blocks along the bottom, each row with its label.
COLUMN = 580
UPPER = BELOW_BANNERS + TARGET + 18


def row_width(count):
    return ROW_LABEL + GAP + count * VARIANT_WIDTH + (count - 1) * GAP


def row_y(k):
    """The bottom of row k of a block of three, above the screen's bottom (row 0 the top one)."""
    return 20 + (2 - k) * (TARGET + GAP)


# The driver's row: its label, the avatar's picture, man, girl, the button that shows the driver's
# panel, and that panel's caption.
SHOW_DRIVER = 220
DRIVER_CAPTION = 200
DRIVER_ROW = ROW_LABEL + GAP + TARGET + GAP + 2 * (VARIANT_WIDTH + GAP) + SHOW_DRIVER + GAP + DRIVER_CAPTION


def blocks(table):
    """The width of the bottom-left and the bottom-right block: their widest row (the right one at
    least as wide as the driver's row). Both fit side by side on the widest canvas a screen shows
    only of its own (16:9), else the table holds more parts than the garage can show."""
    counts = [len(table[key]) for _, _, key, _ in VARIANT_ROWS]
    widths = row_width(max(counts[:3])), max(row_width(max(counts[3:])), DRIVER_ROW)
    if sum(widths) + 3 * 40 > FULL_SCREEN[2]:
        raise ValueError(f"the garage's rows of parts ({counts}) are {sum(widths)} units wide side by side, "
                         f"more than the {FULL_SCREEN[2] - 3 * 40} the canvas has for them")
    return widths


# How each row's choices are pictured: the showroom's own variant on the bus on the turntable, framed
# whole and seen from the side the part is on (yaw, pitch in degrees); a flag as its cloth; a driver
# as their portrait.
PART_VIEWS = {"roofs": ("Garage/Roofs/Roof", 55, 28),
              "frontBumpers": ("Garage/FrontBumpers/FrontBumper", 25, 10),
              "backBumpers": ("Garage/BackBumpers/BackBumper", 205, 10)}


def choice_picture(key, j):
    """What the button of choice j of the row of table list `key` shows, as its UI element's keys."""
    if key in PART_VIEWS:
        path, yaw, pitch = PART_VIEWS[key]
        return {"thumbnail": {"show": ["Garage/Buses", f"{path}{j}"], "centre": f"{path}{j}", "yaw": yaw,
                              "pitch": pitch}}
    if key == "flags":
        return {"thumbnail": {"texture": f"flag_{j}"}}
    if key == "avatars":
        return {"sprite": f"avatar_{j}"}
    return {}


def customize(table):
    """The rows of parts: roof, front and back bumper in the bottom-left block, flag and avatar in the
    bottom-right one, each with its label. A row marks the part last chosen in it, and before any
    choice the one the showroom shows."""
    widths = blocks(table)
    rows = []
    for k, (row, label, key, op) in enumerate(VARIANT_ROWS):
        group = f"{SELECTION}/Customize/{row}"
        buttons = [mbutton(f"{row}{j}", [ROW_LABEL + GAP + j * (VARIANT_WIDTH + GAP), 0, VARIANT_WIDTH, TARGET], "left",
                           words, menu_call(op, j), choose(group, j), size=SMALL_TEXT, selected=j == SHOWN_FIRST,
                           **choice_picture(key, j))
                   for j, words in enumerate(table[key])]
        left = k < 3
        rows.append(obj(row, ui=ui("panel", [40 if left else -40, row_y(k % 3), widths[0 if left else 1], TARGET],
                                   "bottom-left" if left else "bottom-right", color="#00000000"),
                        components=[choice_group([f"{group}/{b['name']}" for b in buttons])],
                        children=[mtext("Label", [0, 0, ROW_LABEL, TARGET], "left", label, SMALL_TEXT)] + buttons))
    return obj("Customize", ui=ui("panel", FULL_SCREEN, "stretch", color="#00000000"), children=rows)


def driver_panel(name, words, rect):
    return obj(name, False, ui=ui("panel", rect, "left", color="#00000000"),
               children=[mtext("Words", [0, 0, rect[2], rect[3]], "center", words, SMALL_TEXT)])


def driver_choice(table):
    """The last row of the bottom-right block: the chosen avatar's picture, man or girl (marked), and
    the button that shows the driver's panel, whose caption shows at the row's end."""
    group = f"{SELECTION}/Driver"
    x0 = ROW_LABEL + GAP
    show = x0 + TARGET + GAP + 2 * (VARIANT_WIDTH + GAP)
    caption = show + SHOW_DRIVER + GAP
    width = blocks(table)[1]
    return obj("Driver", ui=ui("panel", [-40, row_y(2), width, TARGET], "bottom-right", color="#00000000"),
               components=[choice_group([f"{group}/Man", f"{group}/Girl"])], children=[
        mtext("Label", [0, 0, ROW_LABEL, TARGET], "left", "Driver", SMALL_TEXT),
        image("Avatar", [x0, 0, TARGET, TARGET], "left", "#ffffff", f"avatar_{SHOWN_FIRST}", "Avatar"),
        # The man is the driver choice every visit starts with.
        mbutton("Man", [x0 + TARGET + GAP, 0, VARIANT_WIDTH, TARGET], "left", "Man", menu_call("man"), choose(group, 0),
                size=SMALL_TEXT, selected=True),
        mbutton("Girl", [x0 + TARGET + GAP + VARIANT_WIDTH + GAP, 0, VARIANT_WIDTH, TARGET], "left", "Girl",
                menu_call("girl"), choose(group, 1), size=SMALL_TEXT),
        mbutton("ShowDriver", [show, 0, SHOW_DRIVER, TARGET], "left", "Show driver", menu_call("mangirlpannel"),
                size=SMALL_TEXT),
        # Once shown a driver's panel stays, so both may show: one above the other.
        driver_panel("ManPanel", "Man driver", [caption, TARGET // 4, width - caption, TARGET // 2 - 4]),
        driver_panel("GirlPanel", "Girl driver", [caption, -(TARGET // 4), width - caption, TARGET // 2 - 4]),
    ])


def players_panel(table):
    bar = 44
    stats = [mtext(f"Stat{i}", [0, -bar * i, 200, bar - 2], "top-left", stat, SMALL_TEXT, children=[
        obj("Bar", ui=ui("image", [210, 0, COLUMN - 220, 28], "left", color="#ffc107", sprite="bar_fill", fill=0.0),
            components=[{"class": "FillTween", "fields": {}}])])
        for i, stat in enumerate(table["statNames"])]
    camera = "GarageCamera"
    half = (COLUMN - GAP * 2) // 2
    return screen("PlayersPanel", [
        heading("Garage"),
        coins((-340, -BELOW_BANNERS - 25, 150, 60)),
        # The bus on show: its name, and its stats.
        mtext("BusName", [40, -UPPER, COLUMN, 90], "top-left", "", 56, GOLD,
              components=[{"class": "BusNameText", "fields": {"selection": SELECTION}}]),
        obj("Stats", ui=ui("panel", [40, -UPPER - 110, COLUMN, bar * len(stats)], "top-left", color="#00000000"),
            children=stats),
        # What it costs, or that it is owned (the play button's caption), and what can be done with it.
        image("Lock", [-40 - COLUMN + 90, -UPPER, 90, 90], "top-right", "#ffd400", "icon_lock", "Locked",
              children=[mtext("Words", [100, 0, 180, 90], "left", "Locked", 40)]),
        obj("Price", ui=ui("panel", [-40, -UPPER, 280, 90], "top-right", color="#0b1a2bcc"), children=[
            image("CoinIcon", [12, 0, 64, 64], "left", "#ffffff", "icon_coin", "Coins"),
            mtext("PriceText", [-12, 0, 190, 80], "right", "0", 44)]),
        mbutton("PlayButton", [-40, -UPPER - 100, COLUMN, TARGET], "top-right", "Play", menu_call("LoadMode"),
                color="#2e9e4f", children=[mtext("Owned", [0, 100, COLUMN, 90], "top", "Owned", 44, "#4cd964")]),
        mbutton("BuyButton", [-40 - half - GAP * 2, -UPPER - 100, half, TARGET], "top-right", "Buy",
                selection_call("PurchaseTruck")),
        mbutton("RewardButton", [-40, -UPPER - 100, half, TARGET], "top-right", "Watch to unlock",
                selection_call("PurchaseTruckreaward")),
        mbutton("PrevStation", [-40 - half - GAP * 2, -UPPER - 100 - TARGET - 18, half, TARGET], "top-right",
                "< View", call("CameraRot", "MoveToPreviousPosition", camera)),
        mbutton("NextStation", [-40, -UPPER - 100 - TARGET - 18, half, TARGET], "top-right", "View >",
                call("CameraRot", "MoveToNextPosition", camera)),
        # Either side of the bus.
        mbutton("PrevArrow", [40 + COLUMN + 40, 90, TARGET, TARGET], "left", "<", selection_call("Prev")),
        mbutton("NextArrow", [-40 - COLUMN - 40, 90, TARGET, TARGET], "right", ">", selection_call("Next")),
        customize(table),
        driver_choice(table),
        mbutton("TestDrive", [-40, -BELOW_BANNERS, 280, TARGET], "top-right", "Test drive", HIDE_RECTANGLE,
                call("CameraRot", "gameplayy", camera)),
        back("LoadMenu"),
        # Drawn over everything else of the garage.
        notice("NotEnoughMoney", "Not enough coins",
               [{"class": "AdPanelClose", "fields": {}}, {"class": "adsloading", "fields": {}}]),
        notice("NoInternet", "No internet connection", [{"class": "AdPanelClose", "fields": {}}]),
    ], color="#00000000", active=False,
        components=[{"class": "PlayerSelectionController", "fields": selection_fields(table)}])


def on_off(name, x, y, width, calls, sprite):
    sound = "SoundController"
    return mbutton(f"{name}Button", [x, y, width, TARGET], "center", name, *[call(sound, op, sound) for op in calls],
                   click=False, children=[
                       image(f"{name}On", [-10, 0, 52, 52], "right", "#4cd964", f"icon_{sprite}_on", "On"),
                       image(f"{name}Off", [-10, 0, 52, 52], "right", "#ff3b30", f"icon_{sprite}_off", "Off",
                             active=False)])


# The settings' rows, right of the rectangle: a label column, then three columns of buttons.
SETTINGS_LABEL = 220
SETTINGS_CELL = 220
SETTINGS_ROWS = 3 * SETTINGS_CELL + 2 * 14
SETTINGS_LEFT = CLEAR_OF_RECTANGLE - (SETTINGS_LABEL + GAP + SETTINGS_ROWS) // 2


def settings_panel():
    panel = "Canvas/SettingsPanel"
    label_x = SETTINGS_LEFT + SETTINGS_LABEL // 2
    rows_x = SETTINGS_LEFT + SETTINGS_LABEL + GAP
    half = (SETTINGS_ROWS - 14) // 2
    left, right = rows_x + half // 2, rows_x + SETTINGS_ROWS - half // 2
    # Rows from the top: sound, two of graphics quality, steering; y of their middles above the centre.
    sound_y, quality_y, steering_y = 189, -29, -247

    def label(name, words, y):
        return mtext(name, [label_x, y, SETTINGS_LABEL, TARGET], "center", words, 40, GOLD)

    def cell(i):
        """The middle of the row's i-th of three cells, as the quality grid's columns."""
        return rows_x + SETTINGS_CELL // 2 + i * (SETTINGS_CELL + 14)

    def tilt_call(op):
        return call("TiltChoice", op, f"{panel}/SteeringChoice")

    return screen("SettingsPanel", [
        heading("Settings"),
        label("SoundLabel", "Sound", sound_y),
        on_off("Music", cell(0), sound_y, SETTINGS_CELL, ["PlayClick", "Music"], "music"),
        on_off("Sound", cell(1), sound_y, SETTINGS_CELL, ["Sound", "PlayClick"], "sound"),
        # The phone's vibrations: shown where the device can vibrate, its words saying whether they are on.
        mbutton("VibrationButton", [cell(2), sound_y, SETTINGS_CELL, TARGET], "center", "Vibration on",
                call("VibrationSwitch", "Toggle", f"{panel}/VibrationSwitch")),
        obj("VibrationSwitch", components=[{"class": "VibrationSwitch", "fields": {"button": f"{panel}/VibrationButton"}}]),
        label("QualityLabel", "Graphics", quality_y),
        obj("Quality", ui=ui("panel", [rows_x + SETTINGS_ROWS // 2, quality_y, SETTINGS_ROWS, 2 * TARGET + 14], "center",
                             color="#00000000"),
            components=[choice_group([f"{panel}/Quality/Quality{i}" for i in range(len(QUALITY_LEVELS))], "quality")],
            children=[mbutton(f"Quality{i}", [-SETTINGS_ROWS // 2 + SETTINGS_CELL // 2 + (i % 3) * (SETTINGS_CELL + 14),
                                              (TARGET + 14) // 2 * (1 if i < 3 else -1), SETTINGS_CELL, TARGET],
                              "center", words, menu_call("GraphicChange", i))
                      for i, words in enumerate(QUALITY_LEVELS)]),
        label("SteeringLabel", "Steering", steering_y),
        mbutton("Arrows", [cell(0), steering_y, SETTINGS_CELL, TARGET], "center", "Touch buttons", menu_call("arrow"),
                tilt_call("touch")),
        mbutton("Steering", [cell(1), steering_y, SETTINGS_CELL, TARGET], "center", "Steering wheel",
                menu_call("steering"), tilt_call("touch")),
        # The phone's tilt turns the wheel: mode 2 as the wheel's button, then the tilt; shown only on a
        # device that can tell how it is held.
        mbutton("Tilt", [cell(2), steering_y, SETTINGS_CELL, TARGET], "center", "Tilt", menu_call("steering"),
                tilt_call("tilt")),
        # Marks the controls in force: the package's mode 0 is the arrows, 2 the wheel, and 2 by the tilt.
        obj("SteeringChoice", components=[
            choice_group([f"{panel}/Arrows", f"{panel}/Steering", f"{panel}/Tilt"], "steering", [0, 2, 3]),
            {"class": "TiltChoice", "fields": {"button": f"{panel}/Tilt"}}]),
        back("LoadMenu", HIDE_RECTANGLE),
        privacy_options(label_x, left, steering_y - TARGET - 14, half),
    ])


def privacy_options(label_x, x, y, width):
    """The way back to the consent choice: a row under the others, its label and its button, shown by its
    component where the consent module asks for it."""
    holder = "Canvas/SettingsPanel/PrivacyOptions"
    return obj("PrivacyOptions", components=[{"class": "PrivacyOptionsButton", "fields": {"row": holder + "/Row"}}],
               children=[obj("Row", children=[
                   mtext("Label", [label_x, y, SETTINGS_LABEL, TARGET], "center", "Privacy", 40, GOLD),
                   mbutton("PrivacyOptionsButton", [x, y, width, TARGET], "center", "Privacy options",
                           call("PrivacyOptionsButton", "ShowPrivacyOptions", holder))])])


def exit_panel():
    x = CLEAR_OF_RECTANGLE
    return screen("ExitPanel", [
        heading("Quit"),
        mtext("Question", [x, 100, 700, 90], "center", "Leave the depot?", 48),
        mbutton("Yes", [x - 140, -60, 240, TARGET], "center", "Yes", menu_call("Exit")),
        mbutton("No", [x + 140, -60, 240, TARGET], "center", "No", HIDE_RECTANGLE, menu_call("LoadMenu")),
    ], active=False)


def profile_panel():
    return {"name": "ProfilePanel", "active": False,
            "ui": ui("panel", [0, 0, 1000, 600], "center", color="#000000dd"),
            "components": [{"class": "AdPanelClose", "fields": {}}],
            "children": [mtext("Heading", [0, 150, 400, 60], "center", "Welcome, driver"),
                         mbutton("Start", [0, -200, 300, 100], "center", "Start",
                                 call("AdPanelClose", "Close", "Canvas/ProfilePanel"))]}


def route_loading(name, words):
    return {"name": name, "active": False,
            "ui": ui("panel", FULL_SCREEN, "stretch", color="#000000ee", text=words),
            "components": [{"class": "Adsloadingadaptive", "fields": {}}],
            "children": [image("Spinner", [0, -40, 160, 160], "center", "#ffc107", "icon_spinner", "Loading")]}


def loading_screen():
    return screen("LoadingScreen", [
        mtext("Label", [0, 120, 800, 80], "center", "Loading", 48),
        image("BarBack", [0, 0, 1000, 48], "center", "#3a3a3a", "bar_back", "Progress", children=[
            obj("BarFill", ui=ui("image", [0, 0, 1000, 48], "stretch", color="#ffc107", sprite="bar_fill", fill=0.0,
                                 text="Progress bar"))]),
        mtext("Percent", [0, -80, 400, 80], "center", "<size=100>0%</size>", 40),
    ], color="#000000ee", active=False)


def scene(table):
    canvas = obj("Canvas", ui=ui("panel", FULL_SCREEN, "stretch", color="#00000000"), children=[
        main_menu(), title(), mode_panel(),
        levels_panel("LevelsPanel", "City and off-road levels", "city_level_locked", "SelectLevel"),
        levels_panel("LevelsPanelS", "Snow levels", "snow_level_locked", "SelectLevelS"),
        players_panel(table), settings_panel(), exit_panel(), profile_panel(),
        route_loading("LoadingCity", "Loading the city route"), route_loading("LoadingSnow", "Loading the snow route"),
        loading_screen(),
    ])
    return {"name": "Menu", "materials": [{"name": "BusFlag", "mainTexture": f"flag_{SHOWN_FIRST}"}],
            "objects": [sound_controller(), loading(), menu_controller(table), showroom(table), garage_camera(),
                        canvas]}
