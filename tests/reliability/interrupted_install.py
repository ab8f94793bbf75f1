#!/usr/bin/env python3
"""Kills the installer at random moments of an installation and checks that
no destination file is ever left truncated.

    tests/reliability/interrupted_install.py [--kills N] [--seed S] [BUILD_DIR]

The demo package is prepared by the real program from the demo build tree,
four of its files made 16 MiB large so that writing them takes a while. The
target starts with an older version of every file the package holds. The
installer runs unattended from the per-user folder (so the process that is
killed is the one that writes), and a calibration run measures when it
writes its first file and when it ends. Then, N times (default 100), a
fresh copy of that target is installed into and the installer is killed
with SIGKILL: one kill in five at a random moment anywhere in the run, two
at a random moment while files are being written, and two right when the
k-th file is created in the target (k at random, for one of the two the
row of a large file), the moment at which a writer that fills files in
place leaves one cut short. After each kill
every destination file must be absent, hold its previous content or hold
the complete new content. A second, uninterrupted run must then complete
the installation.

Prints how many kills landed before, during and after the writing, and the
number of temporary files a kill left behind; exits 1 when any check fails.
BUILD_DIR defaults to build/.
"""
import contextlib
import ctypes
import os
import struct
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sandbox  # noqa: E402

BIG_FILES = ("Lumar.exe", "Zavik.exe", "Lumar.chm", "tavo_0.db3")


def previous_version(new_files):
    """The older installation: every file of the package with other content
    (shorter for some, longer for others)."""
    old = {}
    for rel, content in new_files.items():
        old[rel] = (b"old " + rel.encode() + b"\n") * (1 + len(content) % 7)
    return old


def is_temporary(rel):
    """A file that the safe writer was filling when the kill came: "." +
    the destination's name + "." + six random characters."""
    name = os.path.basename(rel)
    return name.startswith(".") and len(name) > 8 and name[-7] == "."


def lay_out(target, files):
    shutil.rmtree(target, ignore_errors=True)
    for rel, content in files.items():
        path = os.path.join(target, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)


class CreationWatch:
    """Reports files created in a set of folders (Linux inotify)."""

    IN_CREATE = 0x100
    IN_NONBLOCK = 0o4000

    def __init__(self, folders):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(self.IN_NONBLOCK)
        if self.fd < 0:
            sandbox.fail("inotify is not available")
        for folder in folders:
            self.libc.inotify_add_watch(self.fd, folder.encode(), self.IN_CREATE)

    def creations(self):
        """The number of creations reported since the last call."""
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return 0
        count, at = 0, 0
        while at < len(data):
            _, mask, _, length = struct.unpack_from("iIII", data, at)
            count += 1 if mask & self.IN_CREATE else 0
            at += 16 + length
        return count

    def close(self):
        os.close(self.fd)


def kill_at_creation(box, program, k, limit):
    """Starts an installation and kills it right when the k-th file is
    created in the target; answers whether it ended by itself first."""
    folders = [base for base, _, _ in os.walk(box.target)]
    watch = CreationWatch(folders)
    proc = subprocess.Popen(box.install_command(program), env=sandbox.run_env(box.root),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen, start = 0, time.monotonic()
    try:
        while proc.poll() is None and sandbox.elapsed(start) < limit:
            seen += watch.creations()
            if seen >= k:
                proc.send_signal(signal.SIGKILL)
                break
    finally:
        watch.close()
    ended = proc.poll() is not None and seen < k
    if proc.poll() is None:
        proc.send_signal(signal.SIGKILL)
    proc.wait()
    return ended


def kill_after(box, program, moment):
    """Starts an installation and kills it after that many seconds;
    answers whether it ended by itself first."""
    proc = subprocess.Popen(box.install_command(program), env=sandbox.run_env(box.root),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(moment)
    ended = proc.poll() is not None
    if not ended:
        proc.send_signal(signal.SIGKILL)
    proc.wait()
    return ended


def settle_into_per_user_folder(box):
    """Places the program and package where a relocation puts them, so that
    the run goes straight to the installation."""
    folder = box.path(sandbox.PER_USER_FOLDER)
    os.makedirs(folder)
    for name in ("UpdateTAVO", "UpdateTAVO.db3"):
        shutil.copy2(box.path("source", name), os.path.join(folder, name))
    return os.path.join(folder, "UpdateTAVO")


def first_write_and_end(box, program, old, timeout):
    """Runs once uninterrupted, watching the target: the seconds until the
    first destination file changed, and until the program ended."""
    start = time.monotonic()
    proc = subprocess.Popen(box.install_command(program), env=sandbox.run_env(box.root),
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    first = None
    while proc.poll() is None:
        if first is None and sandbox.files_under(box.target) != old:
            first = sandbox.elapsed(start)
        if sandbox.elapsed(start) > timeout:
            proc.kill()
            sandbox.fail("the calibration run did not end")
        time.sleep(0.002)
    end = sandbox.elapsed(start)
    err = proc.stderr.read().decode("utf-8", "replace")
    if proc.returncode != 0:
        sandbox.fail(f"the calibration run failed (status {proc.returncode}):\n{err}")
    return (first if first is not None else end), end


def main():
    args = sandbox.parse_arguments(__doc__, "--kills", 100, 20240902, 300)
    build_dir = args.build_dir

    with tempfile.TemporaryDirectory(prefix="qxkill-") as work:
        prepared = sandbox.prepare_package(build_dir, work, BIG_FILES, 16 << 20)
        names = sandbox.package_names(build_dir, prepared)
        with open(prepared, "rb") as f:
            package = f.read()
    big_rows = [k + 1 for k, name in enumerate(names) if name in BIG_FILES]
    new_files, _ = sandbox.reference_install(build_dir, package, args.timeout)
    old_files = previous_version(new_files)

    rng = random.Random(args.seed)
    failures = []
    reported = 0
    landed = {"before the writing": 0, "during the writing": 0, "after the writing": 0}
    leftovers = 0
    with sandbox.Sandbox(build_dir, package) as box:
        program = settle_into_per_user_folder(box)
        lay_out(box.target, old_files)
        first, end = first_write_and_end(box, program, old_files, args.timeout)
        print(f"calibration: first file written after {first:.3f} s, end after {end:.3f} s")
        for i in range(args.kills):
            lay_out(box.target, old_files)
            if i % 5 == 0:
                moment = rng.uniform(0, end)
            elif i % 5 in (1, 2):
                moment = rng.uniform(first * 0.9, end)
            elif i % 5 == 3:
                moment = rng.randint(1, len(names))
            else:
                moment = rng.choice(big_rows)
            if i % 5 < 3:
                ended_before = kill_after(box, program, moment)
                when = f"after {moment:.3f} s"
            else:
                ended_before = kill_at_creation(box, program, moment, args.timeout)
                when = f"at creation {moment}"

            present = sandbox.files_under(box.target)
            changed = 0
            for rel, new in new_files.items():
                got = present.get(rel)
                if got is None or got == new:
                    changed += 1
                elif got != old_files[rel]:
                    failures.append(f"kill {i + 1} {when}: {rel} holds {len(got)} bytes, "
                                    f"neither its previous {len(old_files[rel])} nor its new {len(new)}")
            temporary = [rel for rel in present if is_temporary(rel)]
            leftovers += len(temporary)
            if ended_before or changed == len(new_files):
                landed["after the writing"] += 1
            elif changed == 0:
                landed["before the writing"] += 1
            else:
                landed["during the writing"] += 1

            # An uninterrupted run afterwards completes the installation.
            status, err = box.install(args.timeout, program)
            after = {rel: c for rel, c in sandbox.files_under(box.target).items() if rel in new_files}
            if status != 0 or after != new_files:
                failures.append(f"kill {i + 1}: the next run did not complete the installation "
                                f"(status {status}):\n{err[-2000:]}")
            # The next run's pre-cleaning may have removed some already
            # (every plain file of Lumar/Shemko goes).
            for rel in temporary:
                with contextlib.suppress(FileNotFoundError):
                    os.remove(os.path.join(box.target, rel))
            for failure in failures[reported:]:
                print(failure, file=sys.stderr)
            reported = len(failures)
            if (i + 1) % 10 == 0:
                print(f"{i + 1} kills done, {len(failures)} failures", flush=True)

    print(", ".join(f"{n} {where}" for where, n in landed.items()))
    print(f"{args.kills} kills: {len(failures)} failures; {leftovers} temporary files left behind by kills")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
