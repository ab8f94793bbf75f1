#!/usr/bin/env python3
"""An independent reader of a package: exports every row's FILE with qxsql
as hexadecimal text and unpacks it with Python's zlib, so that the check
does not rest on the installer's own decompression.

    read_package.py QXSQL PACKAGE PASSWORD OUT

Writes each row's content to OUT/<DESTDIR>/<DESTNAME> (the "\\" of DESTDIR
turned into "/", macros kept as folder names) and prints one line per row:
DESTDIR, DESTNAME, FLAGS and ATTRIBS joined by tabs (NULL as "-").
"""
import json
import os
import subprocess
import sys
import zlib


def main():
    qxsql, package, password, out = sys.argv[1:5]
    result = subprocess.run(
        [qxsql, "--json", "--password", password, package,
         "select DESTDIR, DESTNAME, FLAGS, ATTRIBS, hex(FILE) from FILES order by rowid"],
        check=True, capture_output=True, text=True)
    for line in result.stdout.splitlines():
        dest_dir, dest_name, flags, attribs, packed = json.loads(line)
        folder = os.path.join(out, *dest_dir.split("\\"))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, dest_name), "wb") as f:
            f.write(zlib.decompress(bytes.fromhex(packed)))
        print("\t".join([dest_dir, dest_name, flags or "-", attribs or "-"]))


if __name__ == "__main__":
    main()
