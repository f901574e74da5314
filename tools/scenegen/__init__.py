"""The scene generator: every generated scene file under scenes/ (the menu, the test-drive yard and the
two route scenes) built from config/buses.json and the tables and code of these modules.

  tables    config/buses.json, read once per run
  nodes     scene objects, visuals, markers and poses
  ui        the UI's elements: text, buttons, panels and the calls they make
  art       the look of things: people, trees, buildings, stops, gates
  bus_art   the bus's body, fittings and variant parts
  scatter   scenery placed along a road, off it and off the stretches kept clear
  garage    the menu's showroom
  menu      scenes/Menu.json
  yard      scenes/GamePlay.json, the test-drive yard
  route/    scenes/HolderBus.json and scenes/HolderBusSnow.json: level content, the bus, HUD, panels,
            cut-scenes and the level controller's wiring
  output    the files as they are written: objects marked as prefabs (nodes.prefab) become instances of
            scenes/prefabs/... files, each checked to load as the object it stands for; the text;
            the check of stale files

Run from anywhere: python3 tools/scenes.py (see its --help).
"""
