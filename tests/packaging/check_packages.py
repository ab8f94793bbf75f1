#!/usr/bin/env python3
"""The packages that scripts/package.sh makes, checked without installing
anything on the machine:

    check_packages.py [DIST_DIR [LINUX_BUILD_DIR [WINDOWS_BUILD_DIR]]]

(defaults: dist/, build/ and build-win/ of the source tree)

- the Debian packages: each holds its own files and nothing of the other's
  (dpkg-deb -c), and carries the project's version and its dependencies
  (dpkg-deb -f). Unpacked (dpkg-deb -x) into a temporary folder, qxsql
  names its version and engine, and makes and reads a new encrypted
  database; the example program builds and runs against the unpacked
  qxsqlite3-dev tree, with CMake and with pkg-config
  (scripts/test-consumer.sh);
- the Linux installer's archive: one folder with the program and the demo
  package beside it. Unpacked, the program installs the package unattended
  into a temporary folder (a sandbox of tests/reliability/sandbox.py),
  every file byte for byte;
- the Windows installer's archive: the same program layout and the same
  package; under Wine, in the prefix and locale of the Windows installer's
  checks (tests/wine/installer_wine.py), UpdateTAVO.exe installs the package
  unattended from the unpacked folder, every file byte for byte;
- the archive of qxsql.exe: under Wine it names its engine with the
  Windows crypto provider, and reads a database the Linux qxsql made.

Prints one line per package checked; the first failure ends the run with
status 1 and says what failed.
"""
import glob
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "reliability"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "wine"))
import installer_wine  # noqa: E402
import sandbox  # noqa: E402
from sandbox import fail  # noqa: E402

INSTALL_TIMEOUT = 300
ENGINE_LINES = ["SQLite 3.42.0", "SQLCipher 4.5.5 community"]
# The shared libraries qxsql links, by the packages that hold them: the
# Depends of its Debian package must name each.
QXSQL_DEPENDS = ("libc6", "libstdc++6", "libssl3", "zlib1g", "libedit2", "libicu")
DEV_DEPENDS = ("libssl-dev", "zlib1g-dev", "libicu-dev")


def run(args, **kwargs):
    """Runs a program to its end; answers its result (text output)."""
    return subprocess.run(args, capture_output=True, text=True, timeout=INSTALL_TIMEOUT, **kwargs)


def project_version(linux_build):
    with open(os.path.join(linux_build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
                return line.strip().split("=", 1)[1]
    fail(f"no project version in {linux_build}/CMakeCache.txt")


def one_file(dist, pattern):
    found = glob.glob(os.path.join(dist, pattern))
    if len(found) != 1:
        fail(f"dist/ should hold one {pattern}, it holds {[os.path.basename(f) for f in found]}")
    return found[0]


def check_version_lines(out, version, provider, where):
    lines = out.replace("\r\n", "\n").splitlines()
    if lines[:3] != [f"qxsql {version}"] + ENGINE_LINES or len(lines) != 4 or \
            not lines[3].startswith(f"crypto provider {provider}, "):
        fail(f"{where} --version printed:\n{out}")


def check_encrypted_database(qxsql, folder, where, prefix=()):
    """qxsql makes a new encrypted file, reads it back, and refuses it
    without the password."""
    db = os.path.join(folder, "x.db3")
    made = run(list(prefix) + [qxsql, "--password", sandbox.PASSWORD, db,
                                "create table T(a); insert into T values (42)", "select a from T"])
    if made.returncode != 0 or made.stdout.replace("\r\n", "\n") != "42\n":
        fail(f"{where} could not make an encrypted database ({made.returncode}):\n{made.stdout}{made.stderr}")
    with open(db, "rb") as f:
        if f.read(16) == b"SQLite format 3\0":
            fail(f"{where} wrote a plain database, not an encrypted one")
    again = run(list(prefix) + [qxsql, "--password", sandbox.PASSWORD, db, "select 1"])
    if again.returncode != 0 or again.stdout.replace("\r\n", "\n") != "1\n":
        fail(f"{where} could not read its database again ({again.returncode}):\n{again.stdout}{again.stderr}")
    locked = run(list(prefix) + [qxsql, db, "select 1"])
    if locked.returncode != 1 or "Missing password for encrypted database" not in locked.stderr:
        fail(f"{where} read the encrypted database without its password:\n{locked.stdout}{locked.stderr}")
    return db


def deb_files(deb):
    """The regular files of a Debian package, as paths below its root."""
    listing = run(["dpkg-deb", "-c", deb])
    if listing.returncode != 0:
        fail(f"dpkg-deb -c {deb}: {listing.stderr}")
    # "-rw-r--r-- root/root 1234 2024-01-01 00:00 ./usr/bin/qxsql"
    return sorted(line.split(None, 5)[5] for line in listing.stdout.splitlines() if line.startswith("-"))


def deb_field(deb, name):
    return run(["dpkg-deb", "-f", deb, name]).stdout.strip()


def check_debs(dist, linux_build, version, work):
    qxsql_deb = one_file(dist, "qxsql_*.deb")
    dev_deb = one_file(dist, "qxsqlite3-dev_*.deb")
    for deb, package, depends in ((qxsql_deb, "qxsql", QXSQL_DEPENDS), (dev_deb, "qxsqlite3-dev", DEV_DEPENDS)):
        if deb_field(deb, "Package") != package or deb_field(deb, "Version") != version:
            fail(f"{os.path.basename(deb)} is {deb_field(deb, 'Package')} {deb_field(deb, 'Version')}, "
                 f"not {package} {version}")
        declared = [d.strip().split(" ")[0] for d in deb_field(deb, "Depends").split(",")]
        for needed in depends:
            if not any(d == needed or (needed == "libicu" and d.startswith("libicu")) for d in declared):
                fail(f"{package} does not depend on {needed}: Depends: {deb_field(deb, 'Depends')}")
        if not deb_field(deb, "Maintainer") or not deb_field(deb, "Description"):
            fail(f"{package} has no maintainer or no description")

    if deb_files(qxsql_deb) != ["./usr/bin/qxsql"]:
        fail(f"the qxsql package holds {deb_files(qxsql_deb)}, not just ./usr/bin/qxsql")
    dev_files = deb_files(dev_deb)
    wanted = ["./usr/include/qxsqlite3/qx_SQLite3.h", "./usr/include/qxsqlite3/sqlite3.h",
              "./usr/lib/libqxsqlite3.a", "./usr/lib/libqxplatform.a", "./usr/lib/libsqlcipher.a",
              "./usr/lib/cmake/qxsqlite3/qxsqlite3Config.cmake",
              "./usr/lib/cmake/qxsqlite3/qxsqlite3ConfigVersion.cmake", "./usr/lib/pkgconfig/qxsqlite3.pc"]
    missing = [f for f in wanted if f not in dev_files]
    stray = [f for f in dev_files if not f.startswith(("./usr/include/qxsqlite3/", "./usr/lib/"))]
    if missing or stray:
        fail(f"the qxsqlite3-dev package lacks {missing} or holds files elsewhere: {stray}")

    root = os.path.join(work, "deb-root")
    for deb in (qxsql_deb, dev_deb):
        unpacked = run(["dpkg-deb", "-x", deb, root])
        if unpacked.returncode != 0:
            fail(f"dpkg-deb -x {deb}: {unpacked.stderr}")
    qxsql = os.path.join(root, "usr", "bin", "qxsql")
    shown = run([qxsql, "--version"])
    if shown.returncode != 0:
        fail(f"the unpacked qxsql --version failed ({shown.returncode}): {shown.stderr}")
    check_version_lines(shown.stdout, version, "openssl", "the unpacked qxsql")
    db = check_encrypted_database(qxsql, work, "the unpacked qxsql")

    # The example against the unpacked library: the package files must find
    # their prefix from where they lie.
    consumer = run([os.path.join(SOURCE_DIR, "scripts", "test-consumer.sh"), os.path.join(root, "usr")])
    if consumer.returncode != 0:
        fail(f"the example does not build against the unpacked qxsqlite3-dev:\n{consumer.stdout}{consumer.stderr}")
    print(f"Debian packages: qxsql and qxsqlite3-dev {version}, unpacked: qxsql runs, the example builds and runs")
    return db


def archive_folder(names, folder, programs):
    """Checks that an archive holds one folder with exactly these files;
    names are those of its entries other than folders."""
    files = sorted(names)
    wanted = sorted(f"{folder}/{p}" for p in programs)
    if files != wanted:
        fail(f"the archive {folder} holds {files}, not {wanted}")


def installed_rows_match(rows, target, where):
    """Every row of the package installed below target, byte for byte, and
    no other file there."""
    for dest_dir, dest_name, _, _, content in rows:
        path = os.path.join(installer_wine.installed_path(target, dest_dir), dest_name)
        if not os.path.isfile(path):
            fail(f"{where}: {dest_dir}\\{dest_name} was not installed")
        with open(path, "rb") as f:
            if f.read() != content:
                fail(f"{where}: {dest_dir}\\{dest_name} differs from the package")
    installed = sandbox.files_under(target)
    if len(installed) != len(rows):
        fail(f"{where}: {len(installed)} files below the target, the package has {len(rows)} rows")


def check_linux_installer(dist, linux_build, version, work):
    name = f"UpdateTAVO-{version}-linux-{os.uname().machine}"
    archive = one_file(dist, name + ".tar.gz")
    unpacked = os.path.join(work, "linux-installer")
    with tarfile.open(archive) as tar:
        archive_folder([m.name for m in tar.getmembers() if not m.isdir()], name, ["UpdateTAVO", "UpdateTAVO.db3"])
        tar.extractall(unpacked, filter="data")
    program = os.path.join(unpacked, name, "UpdateTAVO")
    package = os.path.join(unpacked, name, "UpdateTAVO.db3")
    if not os.access(program, os.X_OK):
        fail(f"{name}/UpdateTAVO is not executable")
    rows = installer_wine.package_contents(linux_build, package, work)
    if not rows:
        fail(f"{name}/UpdateTAVO.db3 holds no files")
    with open(package, "rb") as f:
        with sandbox.Sandbox(linux_build, f.read(), program=program) as box:
            status, err = box.install(INSTALL_TIMEOUT)
            if status != 0:
                fail(f"the unpacked UpdateTAVO did not install its package (status {status}):\n{err}")
            installed_rows_match(rows, box.target, "the Linux installer")
    print(f"Linux installer {os.path.basename(archive)}: installs its {len(rows)} files unattended")
    return package, rows


def check_windows_archives(dist, linux_build, windows_build, version, package, rows, linux_db, work):
    name = f"UpdateTAVO-{version}-win64"
    archive = one_file(dist, name + ".zip")
    unpacked = os.path.join(work, "windows-installer")
    with zipfile.ZipFile(archive) as z:
        archive_folder([n for n in z.namelist() if not n.endswith("/")], name, ["UpdateTAVO.exe", "UpdateTAVO.db3"])
        z.extractall(unpacked)
    with open(package, "rb") as a, open(os.path.join(unpacked, name, "UpdateTAVO.db3"), "rb") as b:
        if a.read() != b.read():
            fail("the Windows archive's package differs from the Linux archive's")

    shell = f"qxsql-{version}-win64"
    shell_archive = one_file(dist, shell + ".zip")
    with zipfile.ZipFile(shell_archive) as z:
        archive_folder([n for n in z.namelist() if not n.endswith("/")], shell, ["qxsql.exe"])
        z.extractall(unpacked)

    with installer_wine.Wine(linux_build, windows_build, work) as wine:
        qxsql = os.path.join(unpacked, shell, "qxsql.exe")
        status, out, err = wine.run([qxsql, "--version"], timeout=120)
        if status != 0:
            fail(f"qxsql.exe --version failed ({status}): {err}")
        check_version_lines(out, version, "cng", "qxsql.exe")
        status, out, err = wine.run([qxsql, "--password", sandbox.PASSWORD, "Z:" + linux_db.replace("/", "\\"),
                                     "select a from T"], timeout=120)
        if status != 0 or out.replace("\r\n", "\n") != "42\n":
            fail(f"qxsql.exe does not read the Linux qxsql's encrypted database ({status}):\n{out}{err}")

        installer_wine.reset_installation(wine)
        program = os.path.join(unpacked, name, "UpdateTAVO.exe")
        status, out, err = wine.run([program, "/SILENT", "/SUPPRESSMSGBOXES", "/DIR=" + installer_wine.TARGET])
        if status != 0:
            fail(f"the unpacked UpdateTAVO.exe did not install its package (status {status}):\n{out}{err}")
        installed_rows_match(rows, wine.unix_path(installer_wine.TARGET), "the Windows installer")
    print(f"Windows archives {os.path.basename(archive)}, {os.path.basename(shell_archive)}: "
          f"qxsql.exe runs, UpdateTAVO.exe installs its {len(rows)} files unattended under Wine")


def main():
    args = sys.argv[1:]
    dist = os.path.abspath(args[0] if len(args) > 0 else os.path.join(SOURCE_DIR, "dist"))
    linux_build = os.path.abspath(args[1] if len(args) > 1 else os.path.join(SOURCE_DIR, "build"))
    windows_build = os.path.abspath(args[2] if len(args) > 2 else os.path.join(SOURCE_DIR, "build-win"))
    for tool in ("dpkg-deb", "pkg-config", "wine", "wineboot", "wineserver", "Xvfb", "localedef"):
        if shutil.which(tool) is None:
            fail(f"{tool} is missing (scripts/setup.sh installs it)")
    version = project_version(linux_build)
    work = tempfile.mkdtemp(prefix="qx-packages-")
    try:
        linux_db = check_debs(dist, linux_build, version, work)
        package, rows = check_linux_installer(dist, linux_build, version, work)
        check_windows_archives(dist, linux_build, windows_build, version, package, rows, linux_db, work)
    finally:
        installer_wine.remove_tree(work)


if __name__ == "__main__":
    main()
