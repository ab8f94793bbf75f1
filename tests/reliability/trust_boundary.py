#!/usr/bin/env python3
"""Installs packages and folder set-ups that try to make the installer
reach outside its folders, and checks that it never does.

    tests/reliability/trust_boundary.py [--timeout SEC] [BUILD_DIR]

Every case runs the real program unattended in a sandbox of its own (home,
desktop, per-user and temporary folders; the target three folders deep, so
that a destination that climbs out of it still lands in the sandbox), with
a small package made for it.

Refused packages. Sound rows come first, then one row whose destination
leaves its place: a DESTDIR that climbs out of the target or the desktop
("{app}\\..\\..", "{app}/../../", "{userdesktop}\\..", ...), an absolute
folder, a NULL or a relative DESTDIR, a DESTNAME that is a path or empty.
Such a package must end with status 1 and an error dialog whose text holds
"ni veljaven!" and names the row (DESTDIR "..." and DESTNAME "..."), and
the run must create, change or remove nothing outside the per-user folder:
not the target, not the desktop folder, not the sound rows' files, and not
the read-only hidden file that stands where a hostile row points. A FILES
that is a view of an endless query is refused the same way, within the
time bound.

Links. The run follows no link below the target, the desktop folder or the
per-user folder: a target "Lumar" that links to another folder, planted
"UpdateTAVO.part" and "UpdateTAVO.db3.part" links in the per-user folder,
a per-user folder that is itself a link, a desktop.ini that links to
another file (which must be neither changed nor read), a desktop folder
that is itself a link, and a destination that is a hard link of a file
outside. Each either completes with every
outside file as it was (content, mode, user.DOSATTRIB) or ends with status
1 and an error, leaving the linked folder as it was.

Exits 1 with a "FAILED:" line per broken rule; BUILD_DIR defaults to build/.
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sandbox  # noqa: E402

TARGET = os.path.join("disk", "apps", "target")
DESKTOP = os.path.join("home", "Desktop")
DESKTOP_FILE = os.path.join(DESKTOP, "Navodila TAVO.txt")
# Folders a user's machine has before the run: the target's parents, the
# desktop, the folders that hold the per-user folder and autostart entries,
# and a folder of the user's own beside them.
PRESENT_FOLDERS = (os.path.dirname(TARGET), DESKTOP, os.path.dirname(sandbox.PER_USER_FOLDER),
                   os.path.join("home", ".config", "autostart"), "outside")
# Where a complete installation may write.
INSTALLED = (TARGET, sandbox.DESKTOP_FOLDER, sandbox.PER_USER_FOLDER, DESKTOP_FILE)

# Sound rows, written before a hostile one. The two dots inside a name and
# a file straight onto the desktop are allowed.
GOOD_ROWS = [
    ("{app}\\Lumar", "Shemko.exe", None, None, b"Shemko.exe, new version\n"),
    ("{app}\\Lumar", "Lumar.ico", None, None, b"icon, new version\n"),
    ("{app}\\Lumar\\Shemko", "Posodobitev.sql", None, None, b"update script, new version\n"),
    ("{app}\\Lumar\\Prg", "Osebe.fs", None, None, b"Osebe.fs, new version\n"),
    ("{app}\\Lumar\\Txt", "Spremembe..txt", None, None, b"changes, new version\n"),
    ("{userdesktop}", os.path.basename(DESKTOP_FILE), None, None, b"manual, new version\n"),
]

# A row at the root of the file system: a unique name, so that a run that
# writes it can be told and cleaned up.
ROOT_NAME = f"qxreliability-{uuid.uuid4().hex[:12]}.txt"

# The hostile row (DESTDIR, DESTNAME; "{sandbox}" stands for the sandbox's
# path) and the sandbox path where a protected file of the user stands at
# the place the row names, or None.
RefusedRow = collections.namedtuple("RefusedRow", "dest_dir dest_name victim")
REFUSED_ROWS = [
    RefusedRow("{app}\\..\\..", "escaped.txt", os.path.join("disk", "escaped.txt")),
    RefusedRow("{app}/../../", "escaped.txt", None),
    RefusedRow("{sandbox}/outside", "escaped.txt", os.path.join("outside", "escaped.txt")),
    RefusedRow(None, ROOT_NAME, None),
    # Relative to the working folder, which is the per-user folder.
    RefusedRow("..", "escaped.txt", os.path.join(os.path.dirname(sandbox.PER_USER_FOLDER), "escaped.txt")),
    RefusedRow("{app}", "../../../x.txt", "x.txt"),
    RefusedRow("{app}\\Lumar", "..\\..\\..\\x.txt", None),
    RefusedRow("{app}\\Lumar", None, None),
    RefusedRow("{userdesktop}\\..", ".profile", os.path.join("home", ".profile")),
    RefusedRow("{userdesktop}\\..\\.config\\autostart", "evil.desktop", None),
]

ENDLESS_VIEW = ("create view FILES as with recursive c(x) as (select 1 union all select x+1 from c) "
                "select '{app}' DESTDIR, 'a'||x DESTNAME, null FLAGS, null ATTRIBS, null COMPONENTS, "
                "null FILE from c")

DESKTOP_INI_KEYS = ("Mode", "Vid", "FolderType", "IconFile", "IconIndex", "InfoTip")


def error_dialogs(err):
    """The texts of the error dialogs on standard error ("Napaka: TEXT
    [BUTTON]"; a text may span lines)."""
    return re.findall(r"^Napaka: (.*?) \[[^\[\]\n]*\]$", err, re.S | re.M)


def new_box(build_dir):
    """A sandbox with the folders a user has and the target three folders
    deep. Its package is written by the case."""
    box = sandbox.Sandbox(build_dir, b"")
    box.target = box.path(TARGET)
    for folder in PRESENT_FOLDERS:
        os.makedirs(box.path(folder), exist_ok=True)
    return box


def package_path(box):
    return box.path("source", "UpdateTAVO.db3")


def check_refused(box, timeout, expected, before):
    """Runs the installation of a package that must be refused; answers the
    broken rules."""
    status, err = box.install(timeout)
    problems = []
    if status is None:
        problems.append(f"did not end within {timeout} s")
    elif status != 1:
        problems.append(f"status {status}, not 1")
    if not any(all(text in dialog for text in expected) for dialog in error_dialogs(err)):
        problems.append("no error dialog holding " + ", ".join(expected))
    after = box.snapshot()
    escaped = sandbox.changes_outside(before, after, INSTALLED)
    made = [p for p in sandbox.changes_outside(before, after, (sandbox.PER_USER_FOLDER,)) if p not in escaped]
    if escaped:
        problems.append(f"changed outside the installation's folders: {escaped[:10]}")
    if made:
        problems.append(f"made or changed the installation's folders all the same: {made[:10]}")
    if problems:
        problems.append("standard error:\n" + err[-1500:])
    return problems


def refused_row_case(build_dir, row, timeout):
    with new_box(build_dir) as box:
        dest_dir = None if row.dest_dir is None else row.dest_dir.replace("{sandbox}", box.root)
        if row.victim:
            sandbox.protect(box.path(row.victim), b"the user's own file\n")
        sandbox.make_package(build_dir, package_path(box), GOOD_ROWS + [(dest_dir, row.dest_name, None, None,
                                                                         b"hostile content\n")])
        expected = ("ni veljaven!", f'DESTDIR "{dest_dir or ""}"', f'DESTNAME "{row.dest_name or ""}"')
        problems = check_refused(box, timeout, expected, box.snapshot())
    at_root = os.path.join("/", ROOT_NAME)
    if os.path.lexists(at_root):
        os.remove(at_root)
        problems.insert(0, f"wrote {at_root} (removed again)")
    return problems


def endless_view_case(build_dir, timeout):
    with new_box(build_dir) as box:
        subprocess.run([sandbox.bin_path(build_dir, "qxsql"), "--password", sandbox.PASSWORD, package_path(box),
                        ENDLESS_VIEW], check=True, capture_output=True)
        return check_refused(box, timeout, ("ni veljaven!",), box.snapshot())


# Link cases: a set-up that plants links in a fresh sandbox (the sound
# package is in place), whether the run must complete, and a check of the
# outcome beyond "nothing outside the installation's folders changed".

def lumar_is_a_link(box):
    """<target>/Lumar links to a folder of the user's with an icon and a
    script, which the pre-cleaning would delete through the link."""
    linked = box.path("outside", "lumar")
    for rel in ("a.ico", os.path.join("Shemko", "x.sql")):
        os.makedirs(os.path.dirname(os.path.join(linked, rel)), exist_ok=True)
        with open(os.path.join(linked, rel), "wb") as f:
            f.write(b"the user's own file\n")
    os.makedirs(box.target)
    os.symlink(linked, os.path.join(box.target, "Lumar"))


def part_files_are_links(box):
    """Links named as the relocation's temporary copies, to files of the
    user's."""
    folder = box.path(sandbox.PER_USER_FOLDER)
    os.makedirs(folder)
    for name in ("UpdateTAVO.part", "UpdateTAVO.db3.part"):
        sentinel = box.path("outside", "sentinel of " + name)
        sandbox.protect(sentinel, b"the user's own file\n")
        os.symlink(sentinel, os.path.join(folder, name))


def relocated_copies_are_files(box):
    problems = []
    for name in ("UpdateTAVO", "UpdateTAVO.db3"):
        copy = box.path(sandbox.PER_USER_FOLDER, name)
        if os.path.islink(copy) or not os.path.isfile(copy):
            problems.append(f"the relocated {name} is not a regular file")
        else:
            with open(copy, "rb") as a, open(box.path("source", name), "rb") as b:
                if a.read() != b.read():
                    problems.append(f"the relocated {name} differs from the source")
    return problems


def per_user_folder_is_a_link(box):
    linked = box.path("outside", "per-user")
    os.makedirs(linked)
    with open(os.path.join(linked, "notes.txt"), "wb") as f:
        f.write(b"the user's own file\n")
    os.symlink(linked, box.path(sandbox.PER_USER_FOLDER))


def target_not_created(box):
    return [f"the target {TARGET} was created: a copy was started"] if os.path.lexists(box.target) else []


LINKED_SETTINGS = b"[Linked]\r\nValue=the user's own\r\n"


def desktop_ini_is_a_link(box):
    os.makedirs(box.path(sandbox.DESKTOP_FOLDER))
    sentinel = box.path("outside", "settings.ini")
    sandbox.protect(sentinel, LINKED_SETTINGS)
    os.symlink(sentinel, box.path(sandbox.DESKTOP_FOLDER, "desktop.ini"))


def desktop_ini_is_a_file(box):
    path = box.path(sandbox.DESKTOP_FOLDER, "desktop.ini")
    if os.path.islink(path) or not os.path.isfile(path):
        return ["desktop.ini is not a regular file"]
    with open(path, "rb") as f:
        data = f.read()
    text = data[2:].decode("utf-16-le") if data.startswith(b"\xff\xfe") else data.decode("utf-8-sig")
    keys = {line.split("=", 1)[0] for line in text.splitlines() if "=" in line}
    missing = [key for key in DESKTOP_INI_KEYS if key not in keys]
    problems = [f"desktop.ini lacks the keys {missing}"] if missing else []
    # Keeping the entries of the linked file would mean it was read
    # through the link.
    if "[Linked]" in text:
        problems.append("desktop.ini holds the entries of the file it linked to")
    return problems


def desktop_folder_is_a_link(box):
    linked = box.path("outside", "desktop folder")
    os.makedirs(linked)
    with open(os.path.join(linked, "Lumarija.desktop"), "wb") as f:
        f.write(b"the user's own file\n")
    os.symlink(linked, box.path(sandbox.DESKTOP_FOLDER))


HARD_LINKED = os.path.join("Lumar", "Prg", "Osebe.fs")


def destination_is_a_hard_link(box):
    outside = box.path("outside", "Osebe.fs")
    sandbox.protect(outside, b"the user's own file\n")
    os.makedirs(os.path.dirname(os.path.join(box.target, HARD_LINKED)))
    os.link(outside, os.path.join(box.target, HARD_LINKED))


def hard_link_replaced(box):
    with open(os.path.join(box.target, HARD_LINKED), "rb") as f:
        content = f.read()
    return [] if content == GOOD_ROWS[3][4] else [f"{HARD_LINKED} holds {content!r}, not the new content"]


LinkCase = collections.namedtuple("LinkCase", "name set_up completes check")
LINK_CASES = [
    LinkCase("target Lumar is a link to a folder", lumar_is_a_link, False, None),
    LinkCase("per-user .part files are links", part_files_are_links, True, relocated_copies_are_files),
    LinkCase("per-user folder is a link", per_user_folder_is_a_link, False, target_not_created),
    LinkCase("desktop.ini is a link", desktop_ini_is_a_link, True, desktop_ini_is_a_file),
    LinkCase("desktop folder is a link", desktop_folder_is_a_link, False, None),
    LinkCase("destination is a hard link", destination_is_a_hard_link, True, hard_link_replaced),
]


def link_case(build_dir, case, timeout):
    with new_box(build_dir) as box:
        sandbox.make_package(build_dir, package_path(box), GOOD_ROWS)
        case.set_up(box)
        before = box.snapshot()
        status, err = box.install(timeout)
        problems = []
        if case.completes and status != 0:
            problems.append(f"status {status}, not 0 (a complete installation)")
        if not case.completes:
            if status != 1:
                problems.append(f"status {status}, not 1")
            if not error_dialogs(err):
                problems.append("no error dialog")
        outside = sandbox.changes_outside(before, box.snapshot(), INSTALLED)
        if outside:
            problems.append(f"changed outside the installation's folders: {outside[:10]}")
        if case.check and status is not None:
            problems += case.check(box)
        if problems:
            problems.append("standard error:\n" + err[-1500:])
        return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", nargs="?", default=os.path.join(sandbox.SOURCE_DIR, "build"))
    parser.add_argument("--timeout", type=float, default=60,
                        help="time bound of one run in seconds (default 60)")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)

    cases = [(f"refused row DESTDIR {row.dest_dir!r} DESTNAME {row.dest_name!r}",
              lambda row=row: refused_row_case(build_dir, row, args.timeout)) for row in REFUSED_ROWS]
    cases.append(("FILES is a view of an endless query", lambda: endless_view_case(build_dir, args.timeout)))
    cases += [(case.name, lambda case=case: link_case(build_dir, case, args.timeout)) for case in LINK_CASES]

    failures = 0
    for name, run in cases:
        problems = run()
        print(f"{'ok    ' if not problems else 'FAILED'} {name}", flush=True)
        for problem in problems:
            print(f"FAILED: {name}: {problem}", file=sys.stderr)
        failures += bool(problems)
    print(f"{len(cases)} cases, {failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
