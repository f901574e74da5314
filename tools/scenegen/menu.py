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
# The garage panel's rows of variant buttons: (row name, table list, MenuController op, bottom offset).
VARIANT_ROWS = [("Roofs", "roofs", "changeRim", 280), ("FrontBumpers", "frontBumpers", "changeFrontBumper", 210),
                ("BackBumpers", "backBumpers", "changeBackBumper", 140), ("Flags", "flags", "changeFlag", 70),
                ("Avatars", "avatars", "changeavatar", 0)]


def menu_call(op, arg=None):
    return call("MenuController", op, MENU, arg)


def mbutton(name, rect, anchor, label, *calls, click=True, color=BUTTON, size=36, active=True, children=None,
            **extra):
    """A menu button: the click sound, then its calls."""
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
    return mbutton("Back", [40, -150, 200, 80], "top-left", "Back", *before, menu_call(op))


# A screen that asked for the bottom-left rectangle hides it on every way out, and every way into a
# driving scene hides it too: a rectangle left up would lie over the steering controls there.
HIDE_RECTANGLE = menu_call("hide")


def coins():
    return mtext("Coins", [-40, -150, 160, 60], "top-right", "0",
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
    return [prefab(dict({"name": f"{name}{j}", "active": j == 0, "position": [0, y, 0]}, children=parts), f"bus/{kind}{j}")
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
        coins(),
        mbutton("PlayButton", [0, 100, 420, 120], "center", "Play", menu_call("LoadMode"), color="#2e9e4f"),
        mbutton("GarageButton", [0, -40, 420, 100], "center", "Garage", menu_call("LoadPlayers")),
        mbutton("SettingsButton", [0, -160, 420, 100], "center", "Settings", menu_call("LoadSettings")),
        mbutton("ExitButton", [0, -280, 420, 100], "center", "Quit", menu_call("LoadExit")),
        mbutton("QuickDrive", [-40, 40, 300, 100], "bottom-right", "Quick drive", HIDE_RECTANGLE,
                call("Loading", "Scene", "Loading", "HolderBus")),
        mbutton("RateUs", [40, 40, 220, 80], "bottom-left", "Rate us", menu_call("RateUs")),
        mbutton("Privacy", [280, 40, 220, 80], "bottom-left", "Privacy", menu_call("Privacy")),
        mbutton("MoreGames", [520, 40, 220, 80], "bottom-left", "More games", menu_call("MoreGames")),
        mbutton("CrossPromotion", [760, 40, 300, 80], "bottom-left", "Try our other game", menu_call("crosspromotion")),
    ], color="#0f223640")


def title():
    return mtext("Title", [0, -150, 1200, 120], "top", "Choose your route", 72, "#ffd54a",
                 components=[{"class": "AutoTypeText", "fields": {"letterPause": 0.2, "music": True}}])


def mode_panel():
    return screen("ModePanel", [
        mbutton("City", [-300, 0, 460, 200], "center", "City and off-road", menu_call("LoadLevels")),
        mbutton("Snow", [300, 0, 460, 200], "center", "Snow", menu_call("LoadLevelsSnow")),
        back("LoadMenu"),
    ], active=False)


def levels_panel(name, sprite, op):
    marks = [prefab(image("Locked", [-8, -8, 40, 40], "top-right", "#ffd400", "icon_lock", "Locked"), "ui/LevelLocked"),
             prefab(image("Open", [-8, -8, 40, 40], "top-right", "#4cd964", "icon_open", "Open", active=False),
                    "ui/LevelOpen")]
    return screen(name, [
        mbutton(f"Level{k}", [-480 + 240 * k, 0, 200, 200], "center", f"Level {k + 1}", HIDE_RECTANGLE,
                menu_call(op, k), color="#2e6e9e", sprite=sprite, interactable=False, children=[dict(m) for m in marks])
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
    """A small panel of the garage that its OK button closes."""
    return {"name": name, "active": False,
            "ui": ui("panel", [0, 0, 800, 400], "center", color="#000000cc", text=words),
            "components": components,
            "children": [mbutton("Close", [0, 0, 360, 100], "center", "OK",
                                 call("AdPanelClose", "Close", f"{SELECTION}/{name}"))]}


def customize(table):
    rows = [obj(row, ui=ui("panel", [0, y, 1000, 64], "bottom", color="#00000000"), children=[
        mbutton(f"{row}{j}", [-400 + 160 * j, 0, 150, 64], "center", label, menu_call(op, j), size=22)
        for j, label in enumerate(table[key])])
        for row, key, op, y in VARIANT_ROWS]
    return obj("Customize", ui=ui("panel", [-200, 200, 1000, 350], "bottom-right", color="#00000000"), children=rows)


def driver_choice():
    return obj("Driver", ui=ui("panel", [40, 160, 400, 400], "bottom-left", color="#00000000"), children=[
        image("Avatar", [0, 0, 120, 120], "top", "#8fa9c4", "avatar_0", "Avatar"),
        mbutton("Man", [-100, 0, 160, 80], "center", "Man", menu_call("man")),
        mbutton("Girl", [100, 0, 160, 80], "center", "Girl", menu_call("girl")),
        mbutton("ShowDriver", [0, -100, 300, 80], "center", "Driver", menu_call("mangirlpannel")),
        obj("ManPanel", False, ui=ui("panel", [0, 0, 400, 300], "center", color="#00000000", text="Man driver")),
        obj("GirlPanel", False, ui=ui("panel", [0, 0, 400, 300], "center", color="#00000000", text="Girl driver")),
    ])


def players_panel(table):
    stats = [mtext(f"Stat{i}", [-300, 200 - 60 * i, 240, 40], "right", stat, 28, children=[
        obj("Bar", ui=ui("image", [200, 0, 300, 30], "left", color="#ffc107", sprite="bar_fill", fill=0.0),
            components=[{"class": "FillTween", "fields": {}}])])
        for i, stat in enumerate(table["statNames"])]
    camera = "GarageCamera"
    return screen("PlayersPanel", [
        coins(),
        obj("Price", ui=ui("panel", [0, 300, 400, 80], "center", color="#0b1a2bcc"),
            children=[mtext("PriceText", [0, 0, 300, 60], "center", "0")]),
        obj("Stats", ui=ui("panel", [0, 0, 800, 300], "left", color="#00000000"), children=stats),
        mbutton("NextArrow", [-40, 0, 120, 120], "right", ">", selection_call("Next")),
        mbutton("PrevArrow", [40, 0, 120, 120], "left", "<", selection_call("Prev")),
        mbutton("PlayButton", [0, 80, 300, 100], "bottom", "Play", menu_call("LoadMode"), color="#2e9e4f"),
        mbutton("BuyButton", [-200, 80, 300, 100], "bottom", "Buy", selection_call("PurchaseTruck")),
        mbutton("RewardButton", [200, 80, 300, 100], "bottom", "Watch to unlock", selection_call("PurchaseTruckreaward")),
        image("Lock", [0, 0, 120, 120], "center", "#ffd400", "icon_lock", "Locked"),
        notice("NotEnoughMoney", "Not enough coins",
               [{"class": "AdPanelClose", "fields": {}}, {"class": "adsloading", "fields": {}}]),
        notice("NoInternet", "No internet connection", [{"class": "AdPanelClose", "fields": {}}]),
        customize(table),
        driver_choice(),
        mbutton("NextStation", [-40, 200, 240, 80], "right", "Next view", call("CameraRot", "MoveToNextPosition", camera)),
        mbutton("PrevStation", [40, 200, 240, 80], "left", "Previous view",
                call("CameraRot", "MoveToPreviousPosition", camera)),
        mbutton("TestDrive", [-40, -150, 240, 80], "top-right", "Test drive", HIDE_RECTANGLE,
                call("CameraRot", "gameplayy", camera)),
        back("LoadMenu"),
    ], color="#00000000", active=False,
        components=[{"class": "PlayerSelectionController", "fields": selection_fields(table)}])


def on_off(name, y, calls, sprite):
    sound = "SoundController"
    return mbutton(f"{name}Button", [0, y, 440, 100], "center", name, *[call(sound, op, sound) for op in calls],
                   click=False, children=[
                       image(f"{name}On", [-20, 0, 80, 80], "right", "#4cd964", f"icon_{sprite}_on", "On"),
                       image(f"{name}Off", [-20, 0, 80, 80], "right", "#ff3b30", f"icon_{sprite}_off", "Off",
                             active=False)])


def settings_panel():
    return screen("SettingsPanel", [
        mtext("Heading", [0, -150, 480, 60], "top", "Settings", 40),
        on_off("Music", 30, ["PlayClick", "Music"], "music"),
        on_off("Sound", -90, ["Sound", "PlayClick"], "sound"),
        obj("Quality", ui=ui("panel", [0, -200, 1400, 100], "center", color="#00000000"), children=[
            mbutton(f"Quality{i}", [-600 + 220 * i, 0, 200, 80], "center", words, menu_call("GraphicChange", i))
            for i, words in enumerate(QUALITY_LEVELS)]),
        mbutton("Arrows", [-200, -320, 320, 80], "center", "Touch buttons", menu_call("arrow")),
        mbutton("Steering", [200, -320, 320, 80], "center", "Steering wheel", menu_call("steering")),
        back("LoadMenu", HIDE_RECTANGLE),
    ])


def exit_panel():
    return screen("ExitPanel", [
        mtext("Question", [0, 0, 400, 60], "center", "Leave the depot?"),
        mbutton("Yes", [-200, -150, 260, 100], "center", "Yes", menu_call("Exit")),
        mbutton("No", [200, -150, 260, 100], "center", "No", HIDE_RECTANGLE, menu_call("LoadMenu")),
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
        levels_panel("LevelsPanel", "city_level_locked", "SelectLevel"),
        levels_panel("LevelsPanelS", "snow_level_locked", "SelectLevelS"),
        players_panel(table), settings_panel(), exit_panel(), profile_panel(),
        route_loading("LoadingCity", "Loading the city route"), route_loading("LoadingSnow", "Loading the snow route"),
        loading_screen(),
    ])
    return {"name": "Menu", "materials": [{"name": "BusFlag", "mainTexture": "flag_0"}],
            "objects": [sound_controller(), loading(), menu_controller(table), showroom(table), garage_camera(),
                        canvas]}
