#!/usr/bin/env python3
"""Writes every generated scene file from config/buses.json, config/routes.json and the generator's
tables (tools/scenegen/): scenes/Menu.json, scenes/GamePlay.json, scenes/HolderBus.json and
scenes/HolderBusSnow.json.

  python3 tools/scenes.py                  rewrite the generated files under scenes/ (./dev scenes)
  python3 tools/scenes.py --out DIR        write them under DIR instead, as they would be under scenes/
  python3 tools/scenes.py --check          write them into a temporary folder and compare: lists every
                                           file under scenes/ that differs from what would be written
  python3 tools/scenes.py --buses FILE     read the bus table from FILE instead of config/buses.json
"""
import argparse
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from scenegen import output, tables  # noqa: E402
from scenegen.route.routes import RouteError  # noqa: E402

SCENES = tables.ROOT / "scenes"
FIX = "./dev scenes"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, default=SCENES, help="the folder to write into (default scenes/)")
    parser.add_argument("--buses", type=pathlib.Path, default=tables.BUSES_FILE, help="the bus table")
    parser.add_argument("--check", action="store_true", help="compare scenes/ (or --out) with what would be written")
    args = parser.parse_args(argv)
    try:
        table = tables.load(args.buses)
    except (OSError, ValueError) as e:
        print(f"scenes: {e}", file=sys.stderr)
        return 2
    try:
        files = output.generated(table)
    except RouteError as e:
        print(f"scenes: {e}", file=sys.stderr)
        return 2
    if not args.check:
        output.write(files, args.out)
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        fresh = pathlib.Path(tmp)
        output.write(files, fresh)
        stale = output.stale(fresh, args.out)
    if not stale:
        return 0
    print(f"scenes: these generated scene files differ from what their tables give ({args.out}):", file=sys.stderr)
    for name, why in stale:
        print(f"  {name}  ({why})", file=sys.stderr)
    print(f"\nscenes: to write them afresh, run:\n\n  {FIX}\n", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
