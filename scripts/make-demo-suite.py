#!/usr/bin/env python3
"""Writes a small demo build tree of the TAVO suite: every path that the
preparation run reads, filled with small generated files of the right names.
Some files in the folder steps are hidden, system or read-only, which the
preparation leaves out; some listed files carry attributes and are packaged
all the same.

    scripts/make-demo-suite.py BUILD_ROOT
"""
import os
import stat
import sys

LISTED = [
    "fbclient.dll", "libeay32.dll", "ssleay32.dll", "libgcc_s_dw2-1.dll", "libstdc++-6.dll",
    "libwinpthread-1.dll", "qpdf21.dll", "zlib-flate.exe", "qpdf.exe", "gfix.exe", "VAvozAreror.exe",
    "Lumar.chm", "tavo_0.db3", "TavoVerInfo.txt", "Slovene.frc", "English.frc", "Lumar.map", "Lumar.exe",
    "Zavik.map", "Zavik.exe", "Pelin.map", "Pelin.exe", "Tromb.map", "Tromb.exe", "Nuvel.map",
    "Nuvel.exe", "Moska.map", "Moska.exe",
]


def content(name):
    """Deterministic bytes for a file: a header line and some varied lines."""
    lines = [f"demo file {name}\n"]
    for i in range(1 + sum(map(ord, name)) % 40):
        lines.append(f"{name} line {i} {'x' * (i % 17)}\n")
    data = "".join(lines).encode("utf-8")
    if name.endswith((".exe", ".dll", ".db3")):
        data = bytes(range(256)) + data  # binary-looking
    return data


def write(root, rel, name, attrs=()):
    folder = os.path.join(root, *rel.split("\\")) if rel else root
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    if os.path.exists(path):
        os.chmod(path, stat.S_IRUSR | stat.S_IWUSR | stat.S_IRGRP | stat.S_IROTH)
    with open(path, "wb") as f:
        f.write(content(name))
    word = 0
    if "hidden" in attrs:
        word |= 0x2
    if "system" in attrs:
        word |= 0x4
    try:
        if word:
            os.setxattr(path, "user.DOSATTRIB", b"0x%x" % word)
        else:
            os.removexattr(path, "user.DOSATTRIB")
    except OSError:
        pass
    if "readonly" in attrs:
        os.chmod(path, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    exe = "Projekti\\TAVO\\Exe"
    for name in ["Osebe.fs", "Place.fs", "Dopust.fs"]:
        write(root, exe + "\\Prg", name)
    write(root, exe + "\\Prg", "Skrito.fs", ["hidden"])
    for name in ["Osebe.dfm", "Place.dfm"]:
        write(root, exe + "\\Prg", name)
    write(root, exe + "\\Prg", "Zaklenjeno.dfm", ["readonly"])
    write(root, exe + "\\Prg", "Osebe.bak")  # matches neither mask
    for name in ["Potrdilo.frf", "Obracun.frf"]:
        write(root, exe + "\\Frf", name)
    write(root, exe + "\\Frf", "Sistem.frf", ["system"])
    for name in ["Navodila.txt", "Spremembe.txt"]:
        write(root, exe + "\\Txt", name)
    for name in ["Izvoz.xls", "Predloga.xlsx"]:
        write(root, exe + "\\Xls", name)
    for name in ["Lumar.ico", "Shemko.cfg", "Posodobitev.sql"]:
        write(root, "Projekti\\TAVO\\Shemko\\Exe\\Shemko", name)
    write(root, "Projekti\\TAVO\\Shemko\\Exe\\Shemko", "Thumbs.db", ["hidden", "system"])
    write(root, "Projekti\\TAVO\\Shemko\\Exe", "Shemko.exe")
    write(root, "Projekti\\TAVO", "firebird.msg")
    for name in LISTED:
        # A listed file is packaged whatever its attributes.
        write(root, exe, name, ["readonly"] if name == "Lumar.map" else ["hidden"] if name == "TavoVerInfo.txt" else [])
    write(root, "Orodja\\SQLite3ManagementStudio", "SQLite3MS.exe")
    print(root)


if __name__ == "__main__":
    main()
