#!/usr/bin/env python3
# Writes the seed corpus of the Uncompress fuzz target: zlib streams of the
# kinds the package and the SQL function meet, and broken ones.
import os
import zlib

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)


def write(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


write("level9-text", zlib.compress(b"TAVO demo help file\r\n" * 20, 9))
write("default-level", zlib.compress(bytes(range(256)), 6))
write("empty-content", zlib.compress(b"", 6))
write("truncated", zlib.compress(b"abcdefghij" * 50, 9)[:20])
broken = bytearray(zlib.compress(b"checksum", 9))
broken[-1] ^= 1
write("bad-checksum", bytes(broken))
write("bad-header", bytes([1, 2, 3, 4, 5]))
write("empty-input", b"")
write("trailing-bytes", zlib.compress(b"xyz", 9) + b"after the end")
c = zlib.compressobj(9, zlib.DEFLATED, 15, 8, zlib.Z_DEFAULT_STRATEGY, zdict=b"dictionary words")
write("needs-dictionary", c.compress(b"dictionary words here") + c.flush())
write("stored-block", zlib.compress(b"0123456789", 0))
write("runs-of-zeros", zlib.compress(b"\0" * 60000, 9))
