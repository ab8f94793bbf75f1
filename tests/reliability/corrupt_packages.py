#!/usr/bin/env python3
"""Installs damaged copies of a real package and checks that the installer
copes with each.

    tests/reliability/corrupt_packages.py [--variants N] [--seed S] [--timeout SEC] [BUILD_DIR]

The demo package is prepared by the real program (/PREPARE) from the demo
build tree. Each variant is a copy with one kind of damage, in turn:

- a single bit flipped anywhere in the file;
- one to four bytes flipped in the header of a page (the first 100 bytes of
  the first page, the first 12 of any other);
- the file cut short at a random length;
- a page filled with zeros (the first page in every other such variant).

Each variant is installed unattended (/SILENT /SUPPRESSMSGBOXES /DIR=) from
a fresh sandbox: its own home, desktop, per-user and temporary folders and
an empty target. For every variant the program must

- end by itself within the time bound (default 120 s), not by a signal;
- end either with status 0 and a complete installation (the target and the
  desktop folder hold exactly what the intact package installs), or with
  status 1 and a clear error (a dialog of the kind "Napaka" on standard
  error);
- create, change or remove nothing outside the target, the desktop folder
  "QX sistemi - TAVO" and the per-user folder "QX sistemi".

Prints the counts per kind and outcome; exits 1 when any variant fails.
BUILD_DIR defaults to build/.
"""
import os
import random
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sandbox  # noqa: E402

PAGE_SIZE = 4096
KINDS = ("bit flip", "page header bytes", "truncation", "zeroed page")


def damage(intact, kind, index, rng):
    """A damaged copy of the package and a short description."""
    data = bytearray(intact)
    pages = max(1, len(data) // PAGE_SIZE)
    if kind == "bit flip":
        at = rng.randrange(len(data))
        bit = rng.randrange(8)
        data[at] ^= 1 << bit
        return bytes(data), f"bit {bit} of byte {at}"
    if kind == "page header bytes":
        page = rng.randrange(pages)
        header = 100 if page == 0 else 12
        spots = sorted(rng.sample(range(header), rng.randint(1, 4)))
        for at in spots:
            data[page * PAGE_SIZE + at] ^= rng.randrange(1, 256)
        return bytes(data), f"bytes {spots} of page {page + 1}"
    if kind == "truncation":
        length = rng.randrange(len(data))
        return bytes(data[:length]), f"cut to {length} bytes"
    page = 0 if index % 2 == 0 else rng.randrange(pages)
    data[page * PAGE_SIZE:(page + 1) * PAGE_SIZE] = bytes(PAGE_SIZE)
    return bytes(data), f"page {page + 1} zeroed"


def first_error(err):
    """The first error dialog's text, on one line."""
    at = ("\n" + err).find("\nNapaka: ")
    text = err[at:].split(" [V redu]")[0] if at >= 0 else ""
    return " ".join(text.split())[:160]


def check_variant(build_dir, package, timeout, reference, messages):
    """Installs one package; answers (outcome, problem): the outcome
    "complete" or "error", the problem None when every rule holds. Counts
    the error messages shown in `messages`."""
    with sandbox.Sandbox(build_dir, package) as box:
        before = box.snapshot()
        status, err = box.install(timeout)
        outside = sandbox.changes_outside(before, box.snapshot())
        if status is None:
            return "hang", f"did not end within {timeout} s"
        if status < 0:
            return "crash", f"ended by signal {-status}:\n{err[-2000:]}"
        if outside:
            return "outside", f"changed outside its folders: {outside[:10]}"
        if status == 0:
            installed = (sandbox.files_under(box.target), sandbox.files_under(box.path(sandbox.DESKTOP_FOLDER)))
            if installed != reference:
                return "incomplete", "status 0, but the installation differs from the intact package's"
            return "complete", None
        if status == 1:
            if "\nNapaka: " not in "\n" + err:
                return "unclear", f"status 1 without an error message:\n{err[-2000:]}"
            message = first_error(err)
            messages[message] = messages.get(message, 0) + 1
            return "error", None
        return "status", f"status {status}:\n{err[-2000:]}"


def main():
    args = sandbox.parse_arguments(__doc__, "--variants", 1000, 20240901, 120)
    build_dir = args.build_dir

    with tempfile.TemporaryDirectory(prefix="qxcorrupt-") as work:
        with open(sandbox.prepare_package(build_dir, work), "rb") as f:
            intact = f.read()
    reference = sandbox.reference_install(build_dir, intact, args.timeout)
    print(f"package: {len(intact)} bytes; intact install: {len(reference[0])} files, "
          f"{len(reference[1])} in the desktop folder")

    rng = random.Random(args.seed)
    counts = {kind: {} for kind in KINDS}
    messages = {}
    failures = []
    for i in range(args.variants):
        kind = KINDS[i % len(KINDS)]
        package, what = damage(intact, kind, i // len(KINDS), rng)
        outcome, problem = check_variant(build_dir, package, args.timeout, reference, messages)
        counts[kind][outcome] = counts[kind].get(outcome, 0) + 1
        if problem:
            failures.append(f"variant {i + 1} ({kind}: {what}): {problem}")
            print(failures[-1], file=sys.stderr)
        if (i + 1) % 50 == 0:
            print(f"{i + 1} variants done, {len(failures)} failed", flush=True)

    print("errors shown:")
    for message, n in sorted(messages.items(), key=lambda item: -item[1]):
        print(f"  {n} x {message}")
    for kind in KINDS:
        print(f"{kind}: " + ", ".join(f"{n} {outcome}" for outcome, n in sorted(counts[kind].items())))
    total = {o: sum(c.get(o, 0) for c in counts.values()) for o in ("complete", "error")}
    print(f"{args.variants} variants: {total['complete']} complete installations, {total['error']} clear errors, "
          f"{len(failures)} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
