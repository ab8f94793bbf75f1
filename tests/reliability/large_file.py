#!/usr/bin/env python3
"""Installs a package whose one file inflates to 1 GiB and checks that the
installer streams it in bounded memory.

    tests/reliability/large_file.py [--timeout SEC] [BUILD_DIR]

The package has one row, "{app}\\Lumar" + "Big.bin", whose FILE is a zlib
stream of 1 GiB of zeros (about 1 MB stored), written here in pieces and
loaded with qxsql's FileAsBlob. It is installed unattended in a sandbox;
the run must end with status 0, the file must hold exactly 1 GiB of zeros,
and the run's peak memory must stay under 512 MiB. The peak is the
maximum resident set that os.wait4 reports for the started process, which
covers the copy in the per-user folder that it waits for.

Under AddressSanitizer (BUILD_DIR/CMakeCache.txt holds -fsanitize=address)
the test is skipped: the sanitizer's shadow memory would distort the peak.
BUILD_DIR defaults to build/.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sandbox  # noqa: E402

SIZE = 1 << 30
CHUNK = 1 << 20
PEAK_LIMIT = 512 << 20


def write_zero_stream(path):
    """Writes the zlib stream of SIZE zero bytes, compressed piece by piece
    at level 9 as the preparation stores files."""
    compressor = zlib.compressobj(9)
    zeros = bytes(CHUNK)
    with open(path, "wb") as f:
        for _ in range(SIZE // CHUNK):
            f.write(compressor.compress(zeros))
        f.write(compressor.flush())


def make_big_package(build_dir, package, stream):
    sql = (f"{sandbox.PACKAGE_TABLE};\n"
           f"insert into FILES values ('{{app}}\\Lumar', 'Big.bin', null, null, null, "
           f"FileAsBlob({sandbox.sql_text(stream)}));\n")
    if os.path.exists(package):
        os.remove(package)
    r = subprocess.run([sandbox.bin_path(build_dir, "qxsql"), "--password", sandbox.PASSWORD, package],
                       input=sql, capture_output=True, text=True)
    if r.returncode != 0:
        sandbox.fail(f"the package could not be written:\n{r.stderr}")


def install_measured(box, timeout):
    """Runs the installation; answers (status, stderr, peak bytes), the
    status None when it did not end within the time."""
    with tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(box.install_command(), env=sandbox.run_env(box.root), cwd=box.root,
                                stdout=subprocess.DEVNULL, stderr=err)
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                sandbox.kill_strays(box.root)
                proc.kill()
                _, status, usage = os.wait4(proc.pid, 0)
                proc.returncode = -9
                err.seek(0)
                return None, err.read().decode("utf-8", "replace"), usage.ru_maxrss * 1024
            time.sleep(0.05)
        proc.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        return proc.returncode, err.read().decode("utf-8", "replace"), usage.ru_maxrss * 1024


def zeros_only(path):
    """Whether the file holds exactly SIZE zero bytes."""
    if os.path.getsize(path) != SIZE:
        return False
    zeros = bytes(CHUNK)
    with open(path, "rb") as f:
        while block := f.read(CHUNK):
            if block != zeros[:len(block)]:
                return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", nargs="?", default=os.path.join(sandbox.SOURCE_DIR, "build"))
    parser.add_argument("--timeout", type=float, default=600)
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
            if "-fsanitize=address" in f.read():
                sandbox.skip("the AddressSanitizer build's shadow memory would distort the peak memory")
    except FileNotFoundError:
        pass

    failures = []
    with tempfile.TemporaryDirectory(prefix="qxlarge-") as work:
        stream = os.path.join(work, "zeros.zlib")
        write_zero_stream(stream)
        with sandbox.Sandbox(build_dir, b"") as box:
            make_big_package(build_dir, box.path("source", "UpdateTAVO.db3"), stream)
            print(f"package: {os.path.getsize(box.path('source', 'UpdateTAVO.db3'))} bytes, "
                  f"{SIZE >> 20} MiB inflated", flush=True)
            start = time.monotonic()
            status, err, peak = install_measured(box, args.timeout)
            print(f"status {status} after {sandbox.elapsed(start):.1f} s; peak memory {peak / 2**20:.1f} MiB "
                  f"(limit {PEAK_LIMIT >> 20} MiB)")
            big = os.path.join(box.target, "Lumar", "Big.bin")
            if status != 0:
                failures.append(f"status {status}, not 0:\n{err[-2000:]}")
            if not os.path.isfile(big):
                failures.append("Lumar/Big.bin was not written")
            elif not zeros_only(big):
                failures.append(f"Lumar/Big.bin holds {os.path.getsize(big)} bytes, not {SIZE} zeros")
            if peak >= PEAK_LIMIT:
                failures.append(f"peak memory {peak / 2**20:.1f} MiB, not under {PEAK_LIMIT >> 20} MiB")
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
