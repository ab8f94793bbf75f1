#!/usr/bin/env python3
"""Installs while another process holds a write lock on the package.

    tests/reliability/locked_package.py [BUILD_DIR]

The installer runs unattended from the per-user folder, where it reads the
package itself. Another process, qxsql, opens that package and runs "begin
exclusive":

- held for the whole run, the installation ends with status 1 and an error
  that says the database is locked, and writes no file into the target;
- released as soon as the installer has started (before it reads the
  package), the installation completes.

BUILD_DIR defaults to build/.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sandbox  # noqa: E402


class LockHolder:
    """qxsql holding "begin exclusive" on a database until released."""

    def __init__(self, build_dir, package, root):
        self.proc = subprocess.Popen([sandbox.bin_path(build_dir, "qxsql"), "--password", sandbox.PASSWORD, package],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=sandbox.run_env(root))
        self.proc.stdin.write(b"begin exclusive;\nselect 'held';\n")
        self.proc.stdin.flush()
        if self.proc.stdout.readline() != b"held\n":
            sandbox.fail("the lock holder did not take its lock")

    def release(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.wait()


def main():
    build_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(sandbox.SOURCE_DIR, "build"))
    with tempfile.TemporaryDirectory(prefix="qxlocked-") as work:
        with open(sandbox.prepare_package(build_dir, work), "rb") as f:
            package = f.read()
    reference, _ = sandbox.reference_install(build_dir, package, 300)
    failures = []
    for held in (True, False):
        with sandbox.Sandbox(build_dir, package) as box:
            folder = box.path(sandbox.PER_USER_FOLDER)
            os.makedirs(folder)
            for name in ("UpdateTAVO", "UpdateTAVO.db3"):
                shutil.copy2(box.path("source", name), os.path.join(folder, name))
            holder = LockHolder(build_dir, os.path.join(folder, "UpdateTAVO.db3"), box.root)
            try:
                proc = subprocess.Popen(box.install_command(os.path.join(folder, "UpdateTAVO")),
                                        env=sandbox.run_env(box.root), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
                if not held:
                    holder.release()
                _, err = proc.communicate(timeout=300)
                err = err.decode("utf-8", "replace")
            finally:
                holder.release()
            installed = sandbox.files_under(box.target) if os.path.isdir(box.target) else {}
            if held:
                print(f"held: status {proc.returncode}; "
                      + (err[err.index("Napaka: "):].splitlines()[0] if "Napaka: " in err else "no error shown"))
                if proc.returncode != 1 or "database is locked" not in err:
                    failures.append(f"held: status {proc.returncode}, not 1 with the locked error:\n{err[-2000:]}")
                if installed:
                    failures.append(f"held: {len(installed)} files were written")
            else:
                print(f"released: status {proc.returncode}; {len(installed)} of {len(reference)} files")
                if proc.returncode != 0 or installed != reference:
                    failures.append(f"released: status {proc.returncode}, the installation is not complete:\n"
                                    f"{err[-2000:]}")
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
