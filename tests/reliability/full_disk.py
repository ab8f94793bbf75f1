#!/usr/bin/env python3
"""Installs over an older version into a small file system that fills up
during the run, and checks that the installer ends with a clear error,
leaves no partial or temporary file, and keeps the previous version of the
file it was writing.

    tests/reliability/full_disk.py [BUILD_DIR]

The target folder is a tmpfs, or else a loop-mounted ext4 image, mounted
for the test (this needs root; where neither can be mounted the test is
skipped with a message saying so). The demo package, prepared by the real
program, has four files of 4 MiB. First an older version of every file
(a package of the same rows with small, different contents) is installed
into the file system; then a ballast file leaves only a given room free,
and the demo package is installed over it. Two rooms are tried: 6 MiB,
which fills while the second large file is being written, and 64 KiB,
which fills at the first. In both the run must end with status 1 and an
error dialog; every destination must hold its old or its complete new
content (the pre-cleaning may have removed the old icons and update
scripts, and the old remote-help program may stand under its other name);
the first destination in row order that is not new, the file being
written when the disk filled, must hold its old content; and no
temporary file may be left behind.

BUILD_DIR defaults to build/.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sandbox  # noqa: E402

BIG_FILES = ("Lumar.exe", "Zavik.exe", "Lumar.chm", "tavo_0.db3")
ROOMS = (("6m", 6 << 20), ("64k", 64 << 10))
# The file system, large enough for the older version and every room.
DISK = ("32m", 32 << 20)
# The file that takes up the file system's space beyond the room.
BALLAST = ".ballast"
REMOTE_HELP = os.path.join("Lumar", "VAvozAreror.exe")
REMOTE_HELP_OLD = os.path.join("Lumar", "VAvozAreror2.exe")


def mount_small(folder, size_text, size_bytes, work):
    """Mounts a file system of about that size on the folder; answers how,
    or None with the reasons when it cannot."""
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size_text},mode=0755", "tmpfs", folder],
                       capture_output=True, text=True)
    if r.returncode == 0:
        return "tmpfs", None
    reasons = [f"tmpfs: {r.stderr.strip() or r.returncode}"]
    image = os.path.join(work, f"disk-{size_text}.img")
    with open(image, "wb") as f:
        f.truncate(max(size_bytes, 1 << 20))
    mkfs = subprocess.run(["mkfs.ext4", "-q", "-F", image], capture_output=True, text=True)
    if mkfs.returncode == 0:
        r = subprocess.run(["mount", "-o", "loop", image, folder], capture_output=True, text=True)
        if r.returncode == 0:
            return "loop-mounted ext4 image", None
        reasons.append(f"loop image: {r.stderr.strip() or r.returncode}")
    else:
        reasons.append(f"mkfs.ext4: {mkfs.stderr.strip() or mkfs.returncode}")
    return None, "; ".join(reasons)


def target_path(dest_dir, dest_name):
    """The path below the target of a row whose DESTDIR starts with
    {app}."""
    parts = [p for p in dest_dir.replace("{app}", "", 1).split("\\") if p]
    return os.path.join(*parts, dest_name)


def pre_cleaned(rel):
    """Whether the run's pre-cleaning removes the old file before the walk:
    the icons in Lumar and everything in Lumar/Shemko."""
    folder, name = os.path.split(rel)
    return (folder == "Lumar" and name.endswith(".ico")) or folder == os.path.join("Lumar", "Shemko")


def leave_room(folder, room):
    """Fills the file system of the folder with a ballast file until only
    `room` bytes are free."""
    st = os.statvfs(folder)
    size = st.f_bavail * st.f_frsize - room
    if size > 0:
        fd = os.open(os.path.join(folder, BALLAST), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            os.posix_fallocate(fd, 0, size)
        finally:
            os.close(fd)


def check_after_full_disk(label, present, order, new_files, old_files):
    """The broken rules of a target after a run that filled the disk."""
    failures = []
    writing = next((rel for rel in order if present.get(rel) != new_files[rel]), None)
    if writing is None:
        return [f"{label}: everything fit; the file system did not fill up"]
    print(f"  being written when the disk filled: {writing}, "
          + ("missing" if writing not in present else "old" if present[writing] == old_files[writing]
             else f"{len(present[writing])} bytes"))
    if writing not in present and not pre_cleaned(writing):
        failures.append(f"{label}: {writing}, being written when the disk filled, is missing, not old")
    elif writing in present and present[writing] != old_files[writing]:
        failures.append(f"{label}: {writing}, being written when the disk filled, holds "
                        f"{len(present[writing])} bytes, not its old version")
    for rel in order:
        if rel == writing:
            continue
        if rel not in present:
            renamed = rel == REMOTE_HELP and present.get(REMOTE_HELP_OLD) == old_files[REMOTE_HELP]
            if not (pre_cleaned(rel) or renamed):
                failures.append(f"{label}: {rel} is missing; it held its old version before the run")
        elif present[rel] not in (old_files[rel], new_files[rel]):
            failures.append(f"{label}: {rel} holds {len(present[rel])} bytes, neither its old "
                            f"{len(old_files[rel])} nor its new {len(new_files[rel])}")
    for rel in present:
        if rel not in new_files and rel not in (BALLAST, REMOTE_HELP_OLD):
            failures.append(f"{label}: {rel} was left in the target")
    if REMOTE_HELP_OLD in present and present[REMOTE_HELP_OLD] != old_files[REMOTE_HELP]:
        failures.append(f"{label}: {REMOTE_HELP_OLD} does not hold the old {REMOTE_HELP}")
    return failures


def main():
    build_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(sandbox.SOURCE_DIR, "build"))
    with tempfile.TemporaryDirectory(prefix="qxfulldisk-") as work:
        prepared = sandbox.prepare_package(build_dir, work, BIG_FILES)
        rows = sandbox.package_rows(build_dir, prepared)
        with open(prepared, "rb") as f:
            package = f.read()
        new_files, _ = sandbox.reference_install(build_dir, package, 300)
        order = [target_path(dest_dir, name) for dest_dir, name in rows]
        old_files = {rel: b"old version of " + rel.encode() + b"\n" for rel in order}
        old_package = os.path.join(work, "old.db3")
        sandbox.make_package(build_dir, old_package,
                             [(d, n, None, None, old_files[rel]) for (d, n), rel in zip(rows, order)])
        with open(old_package, "rb") as f:
            old_package = f.read()
        if set(order) != set(new_files):
            sandbox.fail("the rows of the package do not match what it installs")

        failures = []
        for label, room in ROOMS:
            with sandbox.Sandbox(build_dir, old_package) as box:
                os.makedirs(box.target)
                how, why = mount_small(box.target, *DISK, work)
                if how is None:
                    sandbox.skip(f"no small file system can be mounted here (it needs root): {why}")
                try:
                    status, err = box.install(300)
                    if status != 0 or sandbox.files_under(box.target) != old_files:
                        sandbox.fail(f"{label}: the older version did not install (status {status}):\n{err[-2000:]}")
                    leave_room(box.target, room)
                    with open(box.path("source", "UpdateTAVO.db3"), "wb") as f:
                        f.write(package)
                    status, err = box.install(300)
                    present = sandbox.files_under(box.target)
                finally:
                    subprocess.run(["umount", box.target], check=False)
                arrived = sum(present.get(rel) == content for rel, content in new_files.items())
                print(f"{label} room, {how}: status {status}; {arrived} of {len(new_files)} files are new")
                if status != 1:
                    failures.append(f"{label}: status {status}, not 1:\n{err[-2000:]}")
                if "\nNapaka: " not in "\n" + err:
                    failures.append(f"{label}: no error message:\n{err[-2000:]}")
                else:
                    print("  " + err[err.index("Napaka: "):].splitlines()[0])
                failures += check_after_full_disk(label, present, order, new_files, old_files)
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
