"""Shared pieces of the reliability tests: the demo package, prepared by the
real program from a generated build tree, small packages written row by
row, and a sandbox in which the real installer runs unattended, with its
own home, desktop, per-user and temporary folders, and no display (Qt's
offscreen platform), with snapshots of everything in it.
"""
import argparse
import hashlib
import json
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import zlib

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PASSWORD = "738196"
PACKAGE_TABLE = ("create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, "
                 "COMPONENTS text, FILE blob)")
DESKTOP_FOLDER = os.path.join("home", "Desktop", "QX sistemi - TAVO")
PER_USER_FOLDER = os.path.join("home", ".local", "share", "QX sistemi")


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def skip(message):
    """Ends the test as skipped: ctest reads this exit status (SKIP_RETURN_CODE)."""
    print("SKIPPED: " + message)
    sys.exit(77)


def bin_path(build_dir, name):
    path = os.path.join(build_dir, "bin", name)
    if not os.access(path, os.X_OK):
        fail(f"{path} is missing; build first (scripts/build.sh)")
    return path


def run_env(root):
    """The environment of a program run in a sandbox."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DESKTOP_DIR",
                 "TAVO_PACKAGE_PASSWORD", "TAVO_BUILD_ROOT"):
        env.pop(name, None)
    # The session's runtime folder, as a login provides it; without one Qt
    # makes its own in the temporary folder.
    env.update(HOME=os.path.join(root, "home"), TMPDIR=os.path.join(root, "tmp"),
               XDG_RUNTIME_DIR=os.path.join(root, "runtime"), QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    return env


def make_demo_tree(tree, big_files=(), big_size=4 << 20):
    """The demo build tree of scripts/make-demo-suite.py; the listed files of
    its Exe folder named in big_files are replaced by big_size random bytes,
    so that writing them takes a while."""
    subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "scripts", "make-demo-suite.py"), tree],
                   check=True, stdout=subprocess.DEVNULL)
    rng = random.Random(1)
    for name in big_files:
        with open(os.path.join(tree, "Projekti", "TAVO", "Exe", name), "wb") as f:
            f.write(rng.randbytes(big_size))


def prepare_package(build_dir, work, big_files=(), big_size=4 << 20):
    """Prepares the demo package with the real program (/PREPARE) and
    answers its path."""
    tree = os.path.join(work, "build root")
    make_demo_tree(tree, big_files, big_size)
    prep = os.path.join(work, "prepare")
    os.makedirs(os.path.join(prep, "home"))
    os.makedirs(os.path.join(prep, "tmp"))
    os.makedirs(os.path.join(prep, "runtime"), mode=0o700)
    program = os.path.join(prep, "UpdateTAVO")
    shutil.copy2(bin_path(build_dir, "UpdateTAVO"), program)
    package = os.path.join(prep, "UpdateTAVO.db3")
    subprocess.run([bin_path(build_dir, "qxsql"), "--password", PASSWORD, package, PACKAGE_TABLE],
                   check=True, capture_output=True)
    env = run_env(prep)
    env["TAVO_BUILD_ROOT"] = tree
    r = subprocess.run([program, "/PREPARE", "/SUPPRESSMSGBOXES"], env=env, capture_output=True, text=True,
                       timeout=600)
    if r.returncode != 0:
        fail(f"the demo package could not be prepared:\n{r.stderr}")
    return package


def sql_text(value):
    """An SQL literal of a text, NULL for None."""
    return "null" if value is None else "'" + value.replace("'", "''") + "'"


def make_package(build_dir, package, rows):
    """Writes a package from rows (DESTDIR, DESTNAME, FLAGS, ATTRIBS,
    content); the texts may be None (NULL), the content (bytes) is stored
    as one zlib stream, as a prepared package holds it."""
    if os.path.exists(package):
        os.remove(package)
    statements = [PACKAGE_TABLE + ";", "begin;"]
    for dest_dir, dest_name, flags, attribs, content in rows:
        texts = ", ".join(sql_text(v) for v in (dest_dir, dest_name, flags, attribs, None))
        statements.append(f"insert into FILES values ({texts}, X'{zlib.compress(content, 9).hex()}');")
    statements.append("commit;")
    r = subprocess.run([bin_path(build_dir, "qxsql"), "--password", PASSWORD, package],
                       input="\n".join(statements) + "\n", capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"the package {package} could not be written:\n{r.stderr}")


def package_rows(build_dir, package):
    """(DESTDIR, DESTNAME) of every row of a package, in the order of the
    rows."""
    r = subprocess.run([bin_path(build_dir, "qxsql"), "--password", PASSWORD, "--json", package,
                        "select DESTDIR, DESTNAME from FILES order by rowid"],
                       check=True, capture_output=True, text=True)
    return [tuple(json.loads(line)) for line in r.stdout.splitlines()]


def package_names(build_dir, package):
    """The DESTNAME of every row of a package, in the order of the rows."""
    r = subprocess.run([bin_path(build_dir, "qxsql"), "--password", PASSWORD, package,
                        "select DESTNAME from FILES order by rowid"], check=True, capture_output=True, text=True)
    return r.stdout.splitlines()


def dos_attributes(path):
    """The user.DOSATTRIB word of a file or folder (not of a link's
    target), or None when it has none."""
    try:
        return os.getxattr(path, "user.DOSATTRIB", follow_symlinks=False).decode("ascii", "replace")
    except OSError:
        return None


def describe(path):
    """What a snapshot keeps of one entry: a link's target; or the kind
    (the digest of a file's content, "dir" for a folder), the permission
    bits and the DOS attributes."""
    st = os.lstat(path)
    if stat.S_ISLNK(st.st_mode):
        return ("link", os.readlink(path))
    if stat.S_ISDIR(st.st_mode):
        kind = "dir"
    elif stat.S_ISREG(st.st_mode):
        with open(path, "rb") as f:
            kind = hashlib.file_digest(f, "sha256").hexdigest()
    else:
        kind = "special"  # a socket or pipe, which reading could block on
    return (kind, oct(stat.S_IMODE(st.st_mode)), dos_attributes(path))


def protect(path, content):
    """Writes a file that a user protected: read-only (mode 0444) and hidden
    (user.DOSATTRIB "0x2")."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content)
    os.setxattr(path, "user.DOSATTRIB", b"0x2")
    os.chmod(path, 0o444)


def kill_strays(root):
    """Kills every process whose program file lies in the sandbox (a copy
    that a relocation started runs in a session of its own)."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            exe = os.readlink(f"/proc/{pid}/exe")
        except OSError:
            continue
        if exe.startswith(root + os.sep):
            try:
                os.kill(int(pid), signal.SIGKILL)
            except OSError:
                pass


class Sandbox:
    """A fresh temporary folder with home/, tmp/, the program and its
    package in source/ (as they come on a stick), and the target folder
    target/. Removed when the with-block ends."""

    def __init__(self, build_dir, package_bytes, program=None):
        self.root = tempfile.mkdtemp(prefix="qxreliability-")
        for sub in ("home", "tmp", "source"):
            os.makedirs(os.path.join(self.root, sub))
        os.makedirs(os.path.join(self.root, "runtime"), mode=0o700)
        self.program = os.path.join(self.root, "source", "UpdateTAVO")
        shutil.copy2(program or bin_path(build_dir, "UpdateTAVO"), self.program)
        with open(os.path.join(self.root, "source", "UpdateTAVO.db3"), "wb") as f:
            f.write(package_bytes)
        self.target = os.path.join(self.root, "target")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        kill_strays(self.root)
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def install_command(self, program=None):
        return [program or self.program, "/SILENT", "/SUPPRESSMSGBOXES", "/DIR=" + self.target]

    def install(self, timeout, program=None):
        """Runs an unattended installation; answers (status, stderr), the
        status None when the program did not end within the time. It starts
        in the sandbox's root, so that a relative path stays inside."""
        proc = subprocess.Popen(self.install_command(program), env=run_env(self.root), cwd=self.root,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            _, err = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            kill_strays(self.root)
            proc.kill()
            _, err = proc.communicate()
            return None, err.decode("utf-8", "replace")
        return proc.returncode, err.decode("utf-8", "replace")

    def snapshot(self):
        """Every file, folder and link under the sandbox, as describe()
        tells it. Links are recorded, never followed."""
        state = {}
        for folder, dirs, files in os.walk(self.root):
            rel_folder = os.path.relpath(folder, self.root)
            state[rel_folder] = describe(folder)
            for name in files + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
                state[os.path.normpath(os.path.join(rel_folder, name))] = describe(os.path.join(folder, name))
        return state


INSTALLATION_FOLDERS = ("target", DESKTOP_FOLDER, PER_USER_FOLDER)


def allowed_change(rel, folders=INSTALLATION_FOLDERS):
    """Whether a run may create or change this sandbox path: inside one of
    the folders (by default the target, the desktop folder and the per-user
    folder), or one of the folders above them that the run creates on its
    way."""
    rel = os.path.normpath(rel)
    for allowed in folders:
        if rel == allowed or rel.startswith(allowed + os.sep) or allowed.startswith(rel + os.sep):
            return True
    return False


def changes_outside(before, after, folders=INSTALLATION_FOLDERS):
    """The paths outside the allowed folders that a run created, changed or
    removed."""
    changed = [p for p in after if before.get(p) != after[p]] + [p for p in before if p not in after]
    return sorted(p for p in changed if not allowed_change(p, folders))


def files_under(folder):
    """Relative path -> content of every regular file under a folder. A file
    that goes while the folder is read (a running installation renames its
    temporary files) is left out."""
    out = {}
    for base, _, files in os.walk(folder):
        for name in files:
            full = os.path.join(base, name)
            try:
                with open(full, "rb") as f:
                    out[os.path.relpath(full, folder)] = f.read()
            except FileNotFoundError:
                continue
    return out


def reference_install(build_dir, package_bytes, timeout):
    """Installs the intact package into a fresh sandbox and answers what
    arrives in the target and the desktop folder."""
    with Sandbox(build_dir, package_bytes) as box:
        status, err = box.install(timeout)
        if status != 0:
            fail(f"the intact package does not install (status {status}):\n{err}")
        return files_under(box.target), files_under(box.path(DESKTOP_FOLDER))


def elapsed(start):
    return time.monotonic() - start


def parse_arguments(doc, count_option, count_default, seed, timeout):
    """The command line of a randomised test: BUILD_DIR (default build/),
    how many runs (count_option), the random seed and the time bound of one
    run. BUILD_DIR comes back as an absolute path."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("build_dir", nargs="?", default=os.path.join(SOURCE_DIR, "build"))
    parser.add_argument(count_option, type=int, default=count_default)
    parser.add_argument("--seed", type=int, default=seed)
    parser.add_argument("--timeout", type=float, default=timeout)
    args = parser.parse_args()
    args.build_dir = os.path.abspath(args.build_dir)
    return args
