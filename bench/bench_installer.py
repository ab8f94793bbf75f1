#!/usr/bin/env python3
"""Benchmark of the installer's two runs against tar and gzip.

    python3 bench/bench_installer.py [RUNS] [BUILD_DIR]   (defaults: 5 runs, build)

Generates a build tree of the suite with 1,000 files and 100 MB of mixed
content (a third random, a third text, a third zeros), in the folders that
the preparation reads. Then, RUNS times in this one run:

1. /PREPARE of UpdateTAVO into a fresh empty package, against
   `tar -czf` at gzip level 9 over the same tree (CPU target: <= 1.15 x
   tar; wall target, as the preparation compresses on every core:
   <= 0.7 x tar), and against `tar` with `pigz -9 -p 2` (a figure); then the
   fixed costs of a preparation: the key derivation with the first read,
   and the VACUUM, each timed on the prepared package with qxsql;
2. the installation of that package (/SILENT /SUPPRESSMSGBOXES /DIR= into an
   empty folder), against `tar -xzf` of the archive into an empty folder
   (CPU target: <= 1.25 x tar; wall target: <= 1.1 x tar), and the installation's peak memory (the child's
   maximum resident set) against 64 MB + 3 x the largest file.

Then a second case, RUNS times as well: a build tree whose one large file
(Lumar.chm, beside the small listed files the preparation needs) holds
1 GiB of mixed content (1 MiB blocks of random bytes, text and zeros in
turn) is prepared once with /PREPARE, and its installation is measured
against `tar -xzf` of the same tree (target: <= 1.25 x tar), with the
installation's peak memory against 64 MiB + 1 x the largest stored
(compressed) row, which qxsql reads as max(length(FILE)). An installation
that fails is reported as such, and the case's figures are left out.

Both programs run without a display (Qt's offscreen platform), with HOME in
the benchmark's own folder. The installer is started from the per-user
folder, so that the measured run is the installation itself and not the
copy it makes of itself first. The ratios compare CPU time (user and
system, of the process and the children it waited for), which other work on
the machine does not blur; wall-clock times are printed beside them. The
tree and the archives live in a temporary folder that is removed at the end.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FILES = 1000
TOTAL = 100 * 1000 * 1000
PASSWORD = "738196"

# The files the preparation takes by name, and where.
LISTED = {
    "Projekti/TAVO/Exe": [
        "fbclient.dll", "libeay32.dll", "ssleay32.dll", "libgcc_s_dw2-1.dll", "libstdc++-6.dll",
        "libwinpthread-1.dll", "qpdf21.dll", "zlib-flate.exe", "qpdf.exe", "gfix.exe", "VAvozAreror.exe",
        "Lumar.chm", "tavo_0.db3", "TavoVerInfo.txt", "Slovene.frc", "English.frc", "Lumar.map", "Lumar.exe",
        "Zavik.map", "Zavik.exe", "Pelin.map", "Pelin.exe", "Tromb.map", "Tromb.exe", "Nuvel.map",
        "Nuvel.exe", "Moska.map", "Moska.exe"],
    "Projekti/TAVO/Shemko/Exe": ["Shemko.exe"],
    "Projekti/TAVO": ["firebird.msg"],
    "Orodja/SQLite3ManagementStudio": ["SQLite3MS.exe"],
}
# The folders the preparation takes whole (or by extension), with the
# extension of the generated files.
FOLDERS = [
    ("Projekti/TAVO/Exe/Prg", ".fs"), ("Projekti/TAVO/Exe/Prg", ".dfm"), ("Projekti/TAVO/Exe/Frf", ".frf"),
    ("Projekti/TAVO/Exe/Txt", ".txt"), ("Projekti/TAVO/Exe/Xls", ".xls"),
    ("Projekti/TAVO/Shemko/Exe/Shemko", ".sql"),
]

BIG_FILE = 1 << 30
BIG_BLOCK = 1 << 20
BIG_NAME = "Projekti/TAVO/Exe/Lumar.chm"

WORDS = ("delavec plača dopust ura mesec obračun oseba naslov davek prispevek znesek datum "
         "oddelek izmena bolniška nadure regres prevoz malica").split()


def sizes(rng):
    """FILES sizes that add up to TOTAL: mostly small files, a few large."""
    raw = [rng.lognormvariate(0, 1.2) for _ in range(FILES)]
    scale = TOTAL / sum(raw)
    out = [max(1, int(r * scale)) for r in raw]
    out[0] += TOTAL - sum(out)
    return out


def content(kind, size, rng):
    if kind == 0:
        return rng.randbytes(size)
    if kind == 1:
        words = []
        length = 0
        while length < size:
            line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 12))) + f" {rng.randint(0, 99999)}\n"
            words.append(line)
            length += len(line.encode())
        return "".join(words).encode()[:size]
    return bytes(size)


def make_tree(root):
    rng = random.Random(20240601)
    paths = []
    for folder, names in LISTED.items():
        paths += [os.path.join(folder, n) for n in names]
    i = 0
    while len(paths) < FILES:
        folder, ext = FOLDERS[i % len(FOLDERS)]
        paths.append(os.path.join(folder, f"datoteka{i:04d}{ext}"))
        i += 1
    largest = 0
    for n, (rel, size) in enumerate(zip(paths, sizes(rng))):
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content(n % 3, size, rng))
        largest = max(largest, size)
    return largest


def make_big_tree(root):
    """A build tree with every listed file small and BIG_NAME of BIG_FILE
    bytes: blocks of random bytes, text and zeros in turn."""
    rng = random.Random(20240603)
    for folder, names in LISTED.items():
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for name in names:
            with open(os.path.join(root, folder, name), "wb") as f:
                f.write(content(1, 1000, rng))
    text = content(1, BIG_BLOCK, rng)
    with open(os.path.join(root, BIG_NAME), "wb") as f:
        for i in range(BIG_FILE // BIG_BLOCK):
            f.write((rng.randbytes(BIG_BLOCK), text, bytes(BIG_BLOCK))[i % 3])


class Measure:
    """One run of a command: wall seconds, CPU seconds (user and system, of
    the child and the children it waited for, such as tar's gzip) and the
    child's peak resident set in bytes."""

    def __init__(self, argv, env=None, cwd=None, must_succeed=True):
        start = time.perf_counter()
        proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        err = proc.stderr.read().decode(errors="replace")
        _, status, usage = os.wait4(proc.pid, 0)
        self.wall = time.perf_counter() - start
        proc.stderr.close()
        code = os.waitstatus_to_exitcode(status)
        if code != 0 and must_succeed:
            sys.exit(f"{argv[0]} failed with {code}:\n{err}")
        self.code, self.err = code, err
        self.cpu = usage.ru_utime + usage.ru_stime
        self.peak = usage.ru_maxrss * 1024


def installer_home(work, program, qxsql, tree):
    """A home in WORK with a copy of the program in its per-user folder, so
    that the measured runs do not relocate, and an empty package beside it;
    answers the copy, the package and the environment of a run there (no
    display, TREE as the build root)."""
    home = os.path.join(work, "home")
    per_user = os.path.join(home, ".local", "share", "QX sistemi")
    os.makedirs(per_user)
    program_copy = os.path.join(per_user, "UpdateTAVO")
    shutil.copy2(program, program_copy)
    package = os.path.join(per_user, "UpdateTAVO.db3")
    subprocess.run([qxsql, "--password", PASSWORD, package,
                    "create table FILES(DESTDIR text, DESTNAME text, FLAGS text, ATTRIBS text, "
                    "COMPONENTS text, FILE blob)"], check=True)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME",
                                                            "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR",
                                                            "TAVO_PACKAGE_PASSWORD")}
    env.update(HOME=home, QT_QPA_PLATFORM="offscreen", TAVO_BUILD_ROOT=tree, LC_ALL="C.UTF-8")
    return program_copy, package, env


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    build = sys.argv[2] if len(sys.argv) > 2 else "build"
    program = os.path.abspath(os.path.join(build, "bin", "UpdateTAVO"))
    qxsql = os.path.abspath(os.path.join(build, "bin", "qxsql"))
    for tool in (program, qxsql):
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is missing: build first (scripts/build.sh)")

    with tempfile.TemporaryDirectory(prefix="bench-installer-") as work:
        tree = os.path.join(work, "tree")
        print(f"Generating {FILES} files, {TOTAL // 1000000} MB ...", flush=True)
        largest = make_tree(tree)
        program_copy, package, env = installer_home(work, program, qxsql, tree)
        per_user = os.path.dirname(package)
        empty = os.path.join(work, "empty.db3")
        shutil.copy2(package, empty)
        archive = os.path.join(work, "tree.tar.gz")
        target = os.path.join(work, "target")

        pigz = shutil.which("pigz")
        prepare, tar_c, tar_p, install, tar_x = [], [], [], [], []
        for run in range(runs):
            shutil.copy2(empty, package)
            prepare.append(Measure([program_copy, "/PREPARE", "/SUPPRESSMSGBOXES"],
                                   env, per_user))
            tar_c.append(Measure(["tar", "-I", "gzip -9", "-cf", archive, "-C", tree, "."]))
            if pigz:
                tar_p.append(Measure(["tar", "-I", "pigz -9 -p 2", "-cf", archive + ".pigz", "-C", tree, "."]))

            fresh(target)
            install.append(Measure([program_copy, "/SILENT", "/SUPPRESSMSGBOXES",
                                    "/DIR=" + target], env, per_user))
            fresh(target)
            tar_x.append(Measure(["tar", "-xzf", archive, "-C", target]))
            print(f"run {run + 1}/{runs} (CPU s): prepare {prepare[-1].cpu:.2f}, tar -czf {tar_c[-1].cpu:.2f}, "
                  f"install {install[-1].cpu:.2f}, tar -xzf {tar_x[-1].cpu:.2f}, "
                  f"install peak {install[-1].peak / 2**20:.1f} MiB", flush=True)

        package_mb = os.path.getsize(package) / 1e6
        archive_mb = os.path.getsize(archive) / 1e6
        # The fixed costs of a preparation: opening the encrypted package
        # (the key derivation and the first read) and the closing VACUUM.
        key = [Measure([qxsql, "--password", PASSWORD, package, "select count(*) from FILES"]).wall
               for _ in range(runs)]
        vacuum = [Measure([qxsql, "--password", PASSWORD, package, "vacuum"]).wall for _ in range(runs)]

    def report(name, ours, theirs, base, target_ratio):
        a = statistics.median(m.cpu for m in ours)
        b = statistics.median(m.cpu for m in theirs)
        wa = statistics.median(m.wall for m in ours)
        wb = statistics.median(m.wall for m in theirs)
        verdict = "ok" if a / b <= target_ratio else "MISSED"
        print(f"{name:<13} CPU {a:7.3f} s  {base:<9} CPU {b:7.3f} s  ratio {a / b:5.2f} (target <= {target_ratio}) "
              f"{verdict}   wall {wa:.3f} s / {wb:.3f} s = {wa / wb:.2f}")

    print(f"\nMedians of {runs} runs; package {package_mb:.1f} MB, archive {archive_mb:.1f} MB, "
          f"largest file {largest / 1e6:.2f} MB")
    report("/PREPARE", prepare, tar_c, "tar -czf", 1.15)
    # The preparation compresses on every core: its wall time against tar
    # and gzip on one core, and against pigz on two.
    wp = statistics.median(m.wall for m in prepare)
    wc = statistics.median(m.wall for m in tar_c)
    print(f"{'/PREPARE':<13} wall {wp:7.3f} s  tar -czf  wall {wc:7.3f} s  ratio {wp / wc:5.2f} (target <= 0.7) "
          f"{'ok' if wp / wc <= 0.7 else 'MISSED'}")
    if tar_p:
        wz = statistics.median(m.wall for m in tar_p)
        print(f"{'/PREPARE':<13} wall {wp:7.3f} s  pigz -9 -p 2 wall {wz:7.3f} s  ratio {wp / wz:5.2f}")
    else:
        print("pigz is not installed: no figure against it")
    print(f"{'fixed costs':<13} key derivation and first read {statistics.median(key):.3f} s, "
          f"VACUUM {statistics.median(vacuum):.3f} s (medians, each opening the package)")
    report("installation", install, tar_x, "tar -xzf", 1.25)
    wi = statistics.median(m.wall for m in install)
    wx = statistics.median(m.wall for m in tar_x)
    print(f"{'installation':<13} wall {wi:7.3f} s  tar -xzf  wall {wx:7.3f} s  ratio {wi / wx:5.2f} (target <= 1.1) "
          f"{'ok' if wi / wx <= 1.1 else 'MISSED'}")
    limit = 64 * 2**20 + 3 * largest
    peak = [m.peak for m in install]
    rss = statistics.median(peak)
    print(f"{'peak memory':<13} {rss / 2**20:.1f} MiB (highest {max(peak) / 2**20:.1f}), limit {limit / 2**20:.1f} MiB "
          f"(64 MiB + 3 x largest file)  ratio {max(peak) / limit:5.2f}  {'ok' if max(peak) <= limit else 'MISSED'}")

    with tempfile.TemporaryDirectory(prefix="bench-installer-big-") as work:
        big_file_case(runs, program, qxsql, work, report)


def big_file_case(runs, program, qxsql, work, report):
    """The installation of one file of 1 GiB against tar -xzf, and its peak
    memory against 64 MiB + the largest stored row."""
    tree = os.path.join(work, "tree")
    print(f"\nGenerating one file of {BIG_FILE >> 20} MiB (random, text, zeros) ...", flush=True)
    make_big_tree(tree)
    program_copy, package, env = installer_home(work, program, qxsql, tree)
    per_user = os.path.dirname(package)
    prepare = Measure([program_copy, "/PREPARE", "/SUPPRESSMSGBOXES"], env, per_user)
    stored = int(subprocess.run([qxsql, "--password", PASSWORD, package, "select max(length(FILE)) from FILES"],
                                check=True, capture_output=True, text=True).stdout.strip())
    archive = os.path.join(work, "big.tar.gz")
    subprocess.run(["tar", "-I", "gzip -9", "-cf", archive, "-C", tree, "."], check=True)
    print(f"prepared in {prepare.wall:.1f} s; package {os.path.getsize(package) / 1e6:.1f} MB, largest stored row "
          f"{stored / 1e6:.1f} MB, archive {os.path.getsize(archive) / 1e6:.1f} MB", flush=True)

    target = os.path.join(work, "target")
    install, tar_x = [], []
    for run in range(runs):
        fresh(target)
        m = Measure([program_copy, "/SILENT", "/SUPPRESSMSGBOXES", "/DIR=" + target],
                    env, per_user, must_succeed=False)
        if m.code != 0:
            print(f"1 GiB file    installation FAILED with status {m.code} "
                  f"(peak {m.peak / 2**20:.1f} MiB):\n{m.err[-1500:]}")
            return
        install.append(m)
        fresh(target)
        tar_x.append(Measure(["tar", "-xzf", archive, "-C", target]))
        print(f"run {run + 1}/{runs} (CPU s): install {install[-1].cpu:.2f}, tar -xzf {tar_x[-1].cpu:.2f}, "
              f"install peak {install[-1].peak / 2**20:.1f} MiB", flush=True)
    shutil.rmtree(target, ignore_errors=True)

    print(f"\nMedians of {runs} runs, one file of {BIG_FILE >> 20} MiB")
    report("1 GiB file", install, tar_x, "tar -xzf", 1.25)
    limit = 64 * 2**20 + stored
    peak = [m.peak for m in install]
    print(f"{'peak memory':<13} {statistics.median(peak) / 2**20:.1f} MiB (highest {max(peak) / 2**20:.1f}), "
          f"limit {limit / 2**20:.1f} MiB (64 MiB + 1 x largest stored row)  ratio {max(peak) / limit:5.2f}  "
          f"{'below' if max(peak) < limit else 'MISSED: not below'}")


if __name__ == "__main__":
    main()
