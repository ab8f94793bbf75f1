#!/usr/bin/env python3
"""A normal user's first run: the installer started by a user without
administrator rights, unattended and without /DIR=.

    tests/reliability/normal_user.py [BUILD_DIR]

The demo package, prepared by the real program, goes with the program into
a sandbox that belongs to another user id (QX_TEST_UID, default 4242). The
program runs as that user (through setpriv, when the test runs as root; as
the test's own user otherwise, when that is not root), with the sandbox's
home. The run must end with status 0, having relocated into the per-user
folder and installed the whole package into the default target folder of
a normal user, $HOME/.local/opt/QX sistemi, with the desktop folder and its
shortcuts on the user's desktop; everything it made belongs to the user.
Where neither way to run as a normal user is open, the test is skipped
with a message saying so.

BUILD_DIR defaults to build/.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sandbox  # noqa: E402

DEFAULT_TARGET = os.path.join("home", ".local", "opt", "QX sistemi")


def as_user_command(uid):
    """The prefix that runs a command as the normal user, or None with the
    reason when there is none."""
    if os.geteuid() != 0:
        return [], None
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        return None, "setpriv (util-linux) is not installed"
    return [setpriv, f"--reuid={uid}", f"--regid={uid}", "--clear-groups", "--"], None


def give_to(root, uid):
    """Gives the sandbox to the user, so that it is that user's home."""
    for folder, dirs, files in os.walk(root):
        os.lchown(folder, uid, uid)
        for name in dirs + files:
            os.lchown(os.path.join(folder, name), uid, uid)


def main():
    build_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(sandbox.SOURCE_DIR, "build"))
    uid = int(os.environ.get("QX_TEST_UID", "4242")) if os.geteuid() == 0 else os.geteuid()
    prefix, why = as_user_command(uid)
    if prefix is None:
        sandbox.skip(f"the program cannot run as a normal user here: {why}")
    with tempfile.TemporaryDirectory(prefix="qxnormaluser-") as work:
        prepared = sandbox.prepare_package(build_dir, work)
        names = set(sandbox.package_names(build_dir, prepared))
        with open(prepared, "rb") as f:
            package = f.read()
    failures = []
    with sandbox.Sandbox(build_dir, package) as box:
        os.chmod(box.root, 0o755)
        if os.geteuid() == 0:
            give_to(box.root, uid)
        proc = subprocess.run(prefix + [box.program, "/SILENT", "/SUPPRESSMSGBOXES"], env=sandbox.run_env(box.root),
                              cwd=box.root, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=300)
        err = proc.stderr.decode("utf-8", "replace")
        print(f"status {proc.returncode}: " + (err.strip().splitlines() or [""])[0])
        if proc.returncode != 0:
            failures.append(f"status {proc.returncode}, not 0:\n{err[-2000:]}")
        installed = sandbox.files_under(box.path(DEFAULT_TARGET))
        arrived = {os.path.basename(rel) for rel in installed}
        if arrived != names:
            failures.append(f"the default target holds {len(arrived)} of the package's {len(names)} files; "
                            f"missing: {sorted(names - arrived)[:5]}")
        shortcuts = sandbox.files_under(box.path(sandbox.DESKTOP_FOLDER))
        if "Nadgradnja TAVO.desktop" not in shortcuts:
            failures.append(f"the desktop folder lacks its shortcuts: {sorted(shortcuts)}")
        for base in (DEFAULT_TARGET, sandbox.DESKTOP_FOLDER, sandbox.PER_USER_FOLDER):
            for folder, dirs, files in os.walk(box.path(base)):
                for name in [""] + dirs + files:
                    path = os.path.join(folder, name)
                    if os.lstat(path).st_uid != uid:
                        failures.append(f"{os.path.relpath(path, box.root)} does not belong to the user")
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
