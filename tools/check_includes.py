#!/usr/bin/env python3
"""Fails when an include runs up the flow of values.

The core's folders, lowest first, may include their own folder and those below them; the decoder
includes nothing of the recognizer; the loader, the window and the terminal tool see only the public
headers (and the loader). Known exceptions, one "file -> include" a line, are listed in
tools/include_exceptions.txt; one that no longer occurs fails too, so the list only shrinks.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORE = ["threads", "image", "locate", "read", "pass", "search", "api"]

# What each top folder may include besides itself (folders of the repository root; "kelvaro" is
# include/kelvaro).
ALLOWED = {
    "decoder": {"kelvaro"},
    "loader": {"kelvaro"},
    "documents": {"kelvaro"},
    "app": {"kelvaro", "loader", "documents"},
    "cli": {"kelvaro", "loader", "documents"},
    "recognizer": {"kelvaro", "decoder", "documents"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def violation(source: pathlib.Path, target: str):
    parts = source.relative_to(ROOT).parts
    top = parts[0]
    head = target.split("/")[0]
    if head == top and top != "recognizer":
        return None
    if top == "recognizer":
        if head == "recognizer":
            here, there = parts[1], target.split("/")[1]
            if there not in CORE:
                return "an unknown core folder"
            if CORE.index(there) > CORE.index(here):
                return f"{here} is below {there}"
            return None
    if head in ALLOWED.get(top, set()):
        return None
    return f"{top} may include only {', '.join(sorted(ALLOWED[top] | {top}))}"


def main() -> int:
    exceptions_file = ROOT / "tools" / "include_exceptions.txt"
    known = set()
    for line in exceptions_file.read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            known.add(line)
    found = {}
    for top in ALLOWED:
        for source in sorted((ROOT / top).rglob("*")):
            if source.suffix not in (".h", ".cpp", ".c"):
                continue
            for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if "/" not in target:
                    continue
                why = violation(source, target)
                if why:
                    key = f"{source.relative_to(ROOT)} -> {target}"
                    found[key] = f"{source.relative_to(ROOT)}:{number}: includes {target}: {why}"
    failed = False
    for key in sorted(found):
        if key not in known:
            print(found[key])
            failed = True
    for key in sorted(known - set(found)):
        print(f"{exceptions_file.relative_to(ROOT)}: no longer needed, remove it: {key}")
        failed = True
    if failed:
        return 1
    print(f"includes run down the flow ({len(known)} known exceptions left)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
