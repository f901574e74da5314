#!/usr/bin/env python3
"""Every #include of the repository's C++ held against the layer table (tools/layers.json).

Usage: tools/check_layers.py [ROOT]   (ROOT defaults to the repository this file lies in)

Prints each include the table does not allow, as FILE:LINE with the two folders, and exits 1 when
there is one; exits 2 when the table itself is malformed.
"""

import json
import os
import re
import subprocess
import sys

TABLE = os.path.join("tools", "layers.json")
CXX_SUFFIXES = (".h", ".hpp", ".hh", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class TableError(Exception):
    pass


def load_table(text):
    """The rows of the table as {folder: set of folders it may include}, checked for sense."""
    try:
        data = json.loads(text)
    except json.JSONDecodeError as e:
        raise TableError(f"line {e.lineno}: not JSON: {e.msg}") from None
    if not isinstance(data, dict) or not isinstance(data.get("rows"), dict):
        raise TableError('wants an object with "rows": {folder: {"may_include": [...]}}')
    unknown = set(data) - {"about", "rows"}
    if unknown:
        raise TableError(f"unknown key {sorted(unknown)[0]!r}")
    rows = {}
    for folder, row in data["rows"].items():
        if not isinstance(row, dict) or not isinstance(row.get("may_include"), list):
            raise TableError(f'row {folder!r}: wants {{"may_include": [folders], "why": "..."}}')
        extra = set(row) - {"may_include", "why"}
        if extra:
            raise TableError(f"row {folder!r}: unknown key {sorted(extra)[0]!r}")
        rows[folder] = set(row["may_include"])
    for folder, targets in rows.items():
        for target in sorted(targets):
            if target not in rows:
                raise TableError(f"row {folder!r}: {target!r} has no row of its own")
            if target == folder:
                raise TableError(f"row {folder!r}: lists itself (a folder always includes its own files)")
    return rows


def owner(rows, path):
    """The row a repository path belongs to: the longest row that is the path's folder or above it."""
    best = None
    for folder in rows:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def resolve(root, rows, source, kind, written):
    """The repository path an include names, or None for one outside the repository (a library's).

    A quoted include is looked for beside the file first, as the compiler does, then from the root
    (every target's include folder). An include that names a table folder is judged by that name
    even when no such file exists, so a stale path cannot slip through.
    """
    if kind == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(source), written))
        if not beside.startswith("..") and os.path.isfile(os.path.join(root, beside)):
            return beside.replace(os.sep, "/")
    from_root = os.path.normpath(written).replace(os.sep, "/")
    if from_root.startswith(".."):
        return None
    if "/" in from_root and owner(rows, from_root) is not None:
        return from_root
    return None


def breaches(root, rows, files):
    """Each include of `files` (repository paths) the table refuses, as (file, line, message)."""
    found = []
    for source in files:
        src_row = owner(rows, source)
        if src_row is None:
            top = source.split("/", 1)[0]
            found.append((source, 0, f"folder {top!r} has no row in {TABLE}"))
            continue
        try:
            with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError as e:
            found.append((source, 0, f"cannot be read: {e.strerror}"))
            continue
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(root, rows, source, m.group(1), m.group(2))
            if target is None:
                continue
            dst_row = owner(rows, target)
            if dst_row is None:
                top = target.split("/", 1)[0]
                found.append((source, number, f'includes "{m.group(2)}" from folder {top!r}, '
                                              f"which has no row in {TABLE}"))
                continue
            if dst_row == src_row or dst_row in rows[src_row]:
                continue
            allowed = ", ".join(sorted(rows[src_row])) or "nothing outside itself"
            found.append((source, number,
                          f'includes "{m.group(2)}": {src_row} may not include {dst_row} '
                          f"(it may include {allowed})"))
    return found


def cxx_files(root):
    """The repository's C++ files: tracked ones and new ones not ignored, as they are in the tree."""
    out = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         check=True, capture_output=True).stdout.decode()
    return sorted({p for p in out.split("\0")
                   if p.endswith(CXX_SUFFIXES) and os.path.isfile(os.path.join(root, p))})


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        with open(os.path.join(root, TABLE), encoding="utf-8") as f:
            rows = load_table(f.read())
    except (OSError, TableError) as e:
        print(f"{TABLE}: {e}", file=sys.stderr)
        return 2
    found = breaches(root, rows, cxx_files(root))
    for source, line, message in found:
        print(f"{source}:{line}: {message}" if line else f"{source}: {message}", file=sys.stderr)
    if found:
        print(f"\n{len(found)} include(s) break the layer table {TABLE}; move the code to the layer "
              "that may see it, or change the table with the reason in its row's \"why\".", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
