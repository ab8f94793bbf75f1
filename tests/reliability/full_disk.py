#!/usr/bin/env python3
"""Installs into a small file system that fills up during the run and
checks that the installer ends with a clear error and leaves no partial
file under a destination name.

    tests/reliability/full_disk.py [BUILD_DIR]

The target folder is a size-limited tmpfs, or else a loop-mounted ext4
image, mounted for the test (this needs root; where neither can be mounted
the test is skipped with a message saying so). The demo package, prepared
by the real program, has four files of 4 MiB. Two sizes are tried: 6 MiB,
which fills while one of the large files is being written, and 64 KiB,
which fills among the small files. In both the unattended run must end
with status 1 and an error dialog, every file in the target must be
complete, and no temporary file may be left behind.

BUILD_DIR defaults to build/.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sandbox  # noqa: E402

BIG_FILES = ("Lumar.exe", "Zavik.exe", "Lumar.chm", "tavo_0.db3")
SIZES = (("6m", 6 << 20), ("64k", 64 << 10))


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


def main():
    build_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(sandbox.SOURCE_DIR, "build"))
    with tempfile.TemporaryDirectory(prefix="qxfulldisk-") as work:
        with open(sandbox.prepare_package(build_dir, work, BIG_FILES), "rb") as f:
            package = f.read()
        new_files, _ = sandbox.reference_install(build_dir, package, 300)
        failures = []
        for size_text, size_bytes in SIZES:
            with sandbox.Sandbox(build_dir, package) as box:
                os.makedirs(box.target)
                how, why = mount_small(box.target, size_text, size_bytes, work)
                if how is None:
                    sandbox.skip(f"no small file system can be mounted here (it needs root): {why}")
                try:
                    status, err = box.install(300)
                    present = sandbox.files_under(box.target)
                finally:
                    subprocess.run(["umount", box.target], check=False)
                print(f"{size_text} {how}: status {status}; {len(present)} of {len(new_files)} files arrived")
                if status != 1:
                    failures.append(f"{size_text}: status {status}, not 1:\n{err[-2000:]}")
                if "\nNapaka: " not in "\n" + err:
                    failures.append(f"{size_text}: no error message:\n{err[-2000:]}")
                else:
                    print("  " + err[err.index("Napaka: "):].splitlines()[0])
                for rel, content in present.items():
                    if rel not in new_files:
                        failures.append(f"{size_text}: {rel} was left in the target")
                    elif content != new_files[rel]:
                        failures.append(f"{size_text}: {rel} holds {len(content)} of its {len(new_files[rel])} bytes")
                if len(present) == len(new_files):
                    failures.append(f"{size_text}: everything fit; the file system did not fill up")
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
