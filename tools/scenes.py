#!/usr/bin/env python3
"""Writes every generated scene file (scenes/Menu.json, scenes/GamePlay.json, scenes/HolderBus.json,
scenes/HolderBusSnow.json) from config/buses.json and the generator's tables (tools/scenegen/).

  python3 tools/scenes.py                  rewrite the scene files in scenes/
  python3 tools/scenes.py --out DIR        write them into DIR instead (DIR/<file> as under scenes/)
  python3 tools/scenes.py --buses FILE     read the bus table from FILE instead of config/buses.json
"""
import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from scenegen import menu, output, tables, yard  # noqa: E402
from scenegen.route.scene import scene as route_scene  # noqa: E402

SCENES = tables.ROOT / "scenes"


def generated(table):
    """{file name under scenes/: scene data}, every generated scene."""
    return {
        "Menu.json": menu.scene(table),
        "GamePlay.json": yard.scene(table),
        "HolderBus.json": route_scene("city", table),
        "HolderBusSnow.json": route_scene("snow", table),
    }


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, default=SCENES, help="the folder to write into (default scenes/)")
    parser.add_argument("--buses", type=pathlib.Path, default=tables.BUSES_FILE, help="the bus table")
    args = parser.parse_args(argv)
    table = tables.load(args.buses)
    for name, data in generated(table).items():
        path = args.out / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(output.legacy_dump(data))


if __name__ == "__main__":
    main()
