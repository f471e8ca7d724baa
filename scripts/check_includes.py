#!/usr/bin/env python3
"""Fails on any include that crosses folders outside the layers table.

The table is the "Layers" section of docs/ARCHITECTURE.md: one row per folder
of engine code with the folders its files may include, in backticks. A file
may always include its own folder. `core/*` stands for `core` and every
folder below it, `drivers/*`, `platform/*`, `servers/*` and `scene/*` for every
folder below those.
Tests, benchmarks, fuzz targets and tools may include anything and are not checked.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE_FILE = "docs/ARCHITECTURE.md"
CHECKED = ("core/", "drivers/", "platform/", "servers/", "scene/", "main/")
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def read_table():
    rows = {}
    in_section = False
    with open(os.path.join(ROOT, TABLE_FILE), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("## "):
                in_section = line.strip() == "## Layers"
                continue
            if not in_section or not line.startswith("| `"):
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            folder = cells[0].strip("`")
            allowed = re.findall(r"`([^`]+)`", cells[1]) if len(cells) > 1 else []
            if folder in rows:
                sys.exit(f"{TABLE_FILE}:{number}: {folder} has two rows in the layers table")
            rows[folder] = allowed
    if not rows:
        sys.exit(f"{TABLE_FILE}: no layers table found under '## Layers'")
    return rows


def matches(pattern, folder):
    if pattern.endswith("/*"):
        base = pattern[:-2]
        return folder == base or folder.startswith(base + "/")
    return folder == pattern


def row_for(rows, folder):
    if folder in rows:
        return rows[folder]
    for pattern, allowed in rows.items():
        if pattern.endswith("/*") and matches(pattern, folder) and pattern[:-2] != folder:
            return allowed
    return None


def main():
    rows = read_table()
    files = subprocess.run(["git", "ls-files", "-z", "--", *CHECKED], cwd=ROOT, check=True,
                           capture_output=True).stdout.decode().split("\0")
    faults = []
    for path in files:
        if not path.endswith((".h", ".cpp", ".inc")):
            continue
        folder = os.path.dirname(path)
        allowed = row_for(rows, folder)
        if allowed is None:
            faults.append(f"{path}: folder {folder} has no row in the layers table ({TABLE_FILE})")
            continue
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                beside = os.path.normpath(os.path.join(folder, target))
                if os.path.exists(os.path.join(ROOT, beside)):
                    target = beside
                target_folder = os.path.dirname(os.path.normpath(target))
                if target_folder == folder or any(matches(p, target_folder) for p in allowed):
                    continue
                faults.append(f"{path}:{number}: includes {m.group(1)}, but {folder} may not include "
                              f"{target_folder or 'the repository root'} (layers table in {TABLE_FILE})")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_includes: {len(faults)} include(s) outside the layers table")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
