#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the layering of the source tree: which folder may include which,
that each folder's library links every folder it includes, and that outside
libraries' and POSIX headers stay in the folders that may see them.

Usage: layers_check.py SOURCE_DIR. Prints every breach; exit status 1 when
there is one."""
import pathlib
import re
import sys

# The layers from the ground up; a folder may include itself and the folders
# listed for it. Keep in step with ARCHITECTURE.md.
MAY_INCLUDE = {
    "platform": set(),
    "console": {"platform"},
    "audio": {"console", "platform"},
    "diphone": {"audio", "console", "platform"},
    "ptfront": {"audio", "console", "platform"},
    "engines": {"ptfront", "audio", "console", "platform"},
    "speech": {"engines", "diphone", "ptfront", "audio", "console", "platform"},
    "input": {"speech", "engines", "diphone", "ptfront", "audio", "console", "platform"},
    "app": {"input", "speech", "engines", "diphone", "ptfront", "audio", "console", "platform"},
    # The MBROLA synthesiser is a component of its own, loaded as a library.
    "mbrola": set(),
}

# Headers of the outside libraries: platform/ and the engine adapters only.
OUTSIDE = re.compile(r"<(SDL|cairo|hpdf|cups/|n?curses|term\.h|fontconfig/|ft2build|freetype|"
                     r"espeak|libspeechd|speech-dispatcher/|liblouis/|brlapi)")
OUTSIDE_ALLOWED = {"platform", "engines"}
# Generators in a folder's tools/ stand on what they need.
GENERATORS = "tools"
# The operating system's own headers: platform/ only.
POSIX = re.compile(r"<(unistd|dirent|strings|time|fcntl|pwd|dlfcn|termios|poll|signal|"
                   r"pthread|sys/[a-z_]+)\.h>")

INCLUDE = re.compile(r'^\s*#\s*include\s+([<"][^>"]+[>"])', re.MULTILINE)
LINK = re.compile(r"target_link_libraries\(\s*foliante_(\w+)\s+(?:PUBLIC|PRIVATE|INTERFACE)"
                  r"([^)]*)\)", re.DOTALL)


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    breaches = []
    linked = {}
    for folder in MAY_INCLUDE:
        cmake = root / folder / "CMakeLists.txt"
        text = cmake.read_text() if cmake.exists() else ""
        names = set()
        for target, rest in LINK.findall(text):
            if target == folder:
                names |= set(re.findall(r"foliante_(\w+)", rest))
        linked[folder] = names
    for folder, allowed in MAY_INCLUDE.items():
        used = set()
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            where = path.relative_to(root)
            if GENERATORS in where.parts:
                continue
            for target in INCLUDE.findall(path.read_text(errors="replace")):
                name = target[1:-1]
                if target.startswith('"'):
                    other = name.split("/")[0]
                    if other == folder or other not in MAY_INCLUDE:
                        continue
                    # Programs in subfolders (app/main) link on their own.
                    if path.parent == root / folder:
                        used.add(other)
                    if other not in allowed:
                        breaches.append(f"{where}: includes {name}, a layer above {folder}/")
                elif OUTSIDE.match(target) and folder not in OUTSIDE_ALLOWED:
                    breaches.append(f"{where}: includes {target}, an outside library's header")
                elif POSIX.match(target) and folder not in ("platform", "mbrola"):
                    breaches.append(f"{where}: includes {target}, a system header for platform/")
        for other in sorted(used - linked[folder]):
            breaches.append(f"{folder}/CMakeLists.txt: foliante_{folder} uses {other}/ "
                            f"but does not link foliante_{other}")
    for line in breaches:
        print(line)
    if not breaches:
        print(f"layers: {len(MAY_INCLUDE)} folders, every include and link goes down")
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
