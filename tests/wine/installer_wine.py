#!/usr/bin/env python3
"""The Windows installer, UpdateTAVO.exe, end to end under Wine, against
the Linux build's packages and programs.

    installer_wine.py CHECK LINUX_BUILD_DIR WINDOWS_BUILD_DIR

CHECK is one of:
  end-to-end  the demo package, prepared by the Linux build, installed by
              `UpdateTAVO.exe /SILENT /SUPPRESSMSGBOXES /DIR=C:\\QX-test` from a
              folder of its own: status 0, the relocation into Local AppData,
              every file byte for byte, the files' attributes, the nine
              shortcuts with their targets and working folders, desktop.ini
              and the desktop folder's attributes;
  prepare     /PREPARE under Wine from the demo build tree (a Z: path): the
              package holds the same rows as the Linux build's, and the
              Linux build installs it byte for byte;
  window      the window of a plain start, found by its class under Xvfb:
              its client size, caption and controls; a screenshot is left
              in WINDOWS_BUILD_DIR/artifacts/installer-window.png;
  refusals    a window of one of the suite's classes is open, or the
              package is hostile: status 1, and nothing written;
  close-during-run
              the window is closed while an unattended installation of
              large files runs: status 1, every file whole or absent, no
              temporary file left, and no shortcuts made.

All checks share one Wine prefix (WINDOWS_BUILD_DIR/wine/installer-prefix,
made on first use, with Wine's Tahoma), drawn on an Xvfb that each check
starts for itself. Each check runs with a HOME of its own and Wine's menu
builder off, so that saving shortcuts writes no menu entries or desktop
files anywhere. Exits 77 (skipped) when Wine, Xvfb or a program is missing.

Not checked here: links below the target. Wine cannot make reparse points
(its CreateSymbolicLinkW does nothing) and follows Linux links as if they
were plain folders and files, so the Windows build's reparse-point checks
cannot be reached under it; the same rules are tested on Linux
(tests/reliability/trust_boundary.py). Nor the desktop folder's read-only
attribute: Wine keeps only hidden and system on folders.
"""
import fcntl
import json
import os
import shutil
import signal
import stat
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "reliability"))
import sandbox  # noqa: E402
from sandbox import fail, skip  # noqa: E402

TARGET = "C:\\QX-test"
DESKTOP_FOLDER_NAME = "QX sistemi - TAVO"
PER_USER_FOLDER_NAME = "QX sistemi"
SUITE_CLASS = "TmMainTavoMenuF"
FORM_CLASS = "TMainTavoUpdateForm"
RUN_TIMEOUT = 300

# The shortcuts of a complete installation with every module ticked: name,
# target below the target folder.
SHORTCUTS = [
    ("Lumarija", "Lumar\\Lumar.exe"), ("Zavikon", "Lumar\\Zavik.exe"), ("Pelinar", "Lumar\\Pelin.exe"),
    ("Trombek", "Lumar\\Tromb.exe"), ("Nuvelica", "Lumar\\Nuvel.exe"), ("Moskarin", "Lumar\\Moska.exe"),
    ("Nadgradnja TAVO", "Lumar\\Shemko.exe"), ("Oddaljena pomoč", "Lumar\\VAvozAreror.exe"),
    ("Uporabniška navodila", "Lumar\\Lumar.chm"),
]
DESKTOP_INI = [
    ("ViewState", "Mode", ""), ("ViewState", "Vid", ""), ("ViewState", "FolderType", "Pictures"),
    (".ShellClassInfo", "IconFile", TARGET + "\\Lumar\\Shemko.exe"), (".ShellClassInfo", "IconIndex", "0"),
    (".ShellClassInfo", "InfoTip", "QX sistemi - Tavoris"),
]
FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM = 0x1, 0x2, 0x4
FILE_ATTRIBUTE_DIRECTORY = 0x10


class Wine:
    """The shared installer prefix, an Xvfb of this check's own, and the
    environment of the Windows programs."""

    def __init__(self, linux_build, windows_build, work):
        for tool in ("wine", "wineboot", "wineserver", "Xvfb"):
            if shutil.which(tool) is None:
                skip(f"{tool} is not installed")
        self.linux_build = linux_build
        self.windows_build = windows_build
        self.prefix = os.path.join(windows_build, "wine", "installer-prefix")
        self.home = os.path.join(work, "home")
        os.makedirs(self.home, exist_ok=True)
        self.xvfb = None
        self.display = None
        self.locales = os.path.join(windows_build, "wine", "locales")

    def env(self, **extra):
        env = dict(os.environ)
        for name in ("TAVO_PACKAGE_PASSWORD", "TAVO_BUILD_ROOT", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        env.update(WINEPREFIX=self.prefix, HOME=self.home, WINEDLLOVERRIDES="winemenubuilder.exe=d",
                   WINEDEBUG="-all", DISPLAY=self.display, LC_ALL="sl_SI.UTF-8", LOCPATH=self.locales)
        env.update(extra)
        return env

    def __enter__(self):
        self.start_display()
        self.make_locale()
        self.make_prefix()
        # One wineserver for the whole check, and Wine's services started
        # now on /dev/null: started by a checked program, they would keep
        # its output pipes open after it ended.
        subprocess.run(["wineserver", "-p"], env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wine", "cmd", "/c", "exit"], env=self.env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
        return self

    def __exit__(self, *exc):
        subprocess.run(["wineserver", "-k"], env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=10)

    def start_display(self):
        for number in range(70, 100):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            proc = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{number}") or proc.poll() is not None:
                    break
                time.sleep(0.05)
            if proc.poll() is None:
                self.xvfb, self.display = proc, f":{number}"
                return
        fail("no display number free for Xvfb")

    def make_locale(self):
        """Windows as the suite's users run it: Slovenian, whose ANSI code
        page (windows-1250) holds the package's names. Wine takes its locale
        from the Linux one, which is compiled here into a folder of the
        build (LOCPATH), so that the machine's own locales need no change."""
        if os.path.isdir(os.path.join(self.locales, "sl_SI.UTF-8")):
            return
        if shutil.which("localedef") is None or not os.path.exists("/usr/share/i18n/locales/sl_SI"):
            skip("localedef or the sl_SI locale source is missing (Debian's locales package)")
        os.makedirs(self.locales, exist_ok=True)
        r = subprocess.run(["localedef", "-i", "sl_SI", "-f", "UTF-8", os.path.join(self.locales, "sl_SI.UTF-8")],
                           capture_output=True, text=True)
        if not os.path.isdir(os.path.join(self.locales, "sl_SI.UTF-8")):
            fail(f"localedef could not compile sl_SI.UTF-8:\n{r.stderr}")

    def make_prefix(self):
        """Makes the prefix once (under a lock, as other checks may want it
        at the same moment), with Wine's Tahoma in its Fonts folder."""
        os.makedirs(os.path.dirname(self.prefix), exist_ok=True)
        with open(self.prefix + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not os.path.exists(os.path.join(self.prefix, "system.reg")):
                shutil.rmtree(self.prefix, ignore_errors=True)
                r = subprocess.run(["wineboot", "-i"], env=self.env(), capture_output=True, timeout=300)
                subprocess.run(["wineserver", "-w"], env=self.env(), timeout=120)
                if r.returncode != 0 or not os.path.exists(os.path.join(self.prefix, "system.reg")):
                    fail("wineboot could not make the prefix " + self.prefix)
                # Wine links the user's Desktop, Documents and the like to
                # the HOME it was made with: real folders keep the checks'
                # desktops inside the prefix.
                users = os.path.join(self.prefix, "drive_c", "users")
                for user in os.listdir(users):
                    for name in os.listdir(os.path.join(users, user)):
                        path = os.path.join(users, user, name)
                        if os.path.islink(path):
                            os.remove(path)
                            os.mkdir(path)
            fonts = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
            for name in ("tahoma.ttf", "tahomabd.ttf"):
                source = os.path.join("/usr/share/wine/fonts", name)
                if os.path.exists(source) and not os.path.exists(os.path.join(fonts, name)):
                    shutil.copy(source, fonts)

    def unix_path(self, windows_path):
        """The Linux path of a C: path of the prefix."""
        drive, rest = windows_path[:2], windows_path[3:]
        if drive.upper() != "C:":
            fail("not a C: path: " + windows_path)
        return os.path.join(self.prefix, "drive_c", *[p for p in rest.split("\\") if p])

    def run(self, args, timeout=RUN_TIMEOUT, **extra):
        """Runs a Windows program to its end; answers (status, stdout, stderr)."""
        try:
            r = subprocess.run(["wine"] + args, env=self.env(**extra), capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            fail(f"{' '.join(args)} did not end within {timeout} s")
        return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")

    def probe(self, *args, check=True):
        status, out, err = self.run([self.windows_program("qx_winprobe.exe")] + list(args), timeout=120)
        if check and status != 0:
            fail(f"qx_winprobe {' '.join(args)} failed ({status}):\n{out}{err}")
        return out.splitlines()

    def windows_program(self, name):
        path = os.path.join(self.windows_build, "bin", name)
        if not os.path.isfile(path):
            skip(f"{path} is missing; build the Windows programs first (scripts/build-win.sh)")
        return path

    def special_folders(self):
        """The Linux paths of the prefix's Local AppData and desktop."""
        local_app_data, desktop = self.probe("folders")
        return self.unix_path(local_app_data), self.unix_path(desktop)


def remove_tree(path):
    """Removes a folder that the installer may have left read-only."""
    def writable(func, failed, _):
        os.chmod(os.path.dirname(failed), 0o755)
        if os.path.isdir(failed) and not os.path.islink(failed):
            os.chmod(failed, 0o755)
        func(failed)
    if os.path.lexists(path):
        for base, dirs, _ in os.walk(path):
            for d in dirs:
                full = os.path.join(base, d)
                if not os.path.islink(full):
                    os.chmod(full, 0o755)
        os.chmod(path, 0o755)
        shutil.rmtree(path, onerror=writable)


def reset_installation(wine):
    """Removes what an earlier check left in the shared prefix: the target,
    the per-user folder and the desktop folder."""
    local_app_data, desktop = wine.special_folders()
    for path in (wine.unix_path(TARGET), os.path.join(local_app_data, PER_USER_FOLDER_NAME),
                 os.path.join(desktop, DESKTOP_FOLDER_NAME)):
        remove_tree(path)
    return local_app_data, desktop


def drop_folder(work, windows_build, package):
    """A folder of its own with UpdateTAVO.exe and the package, as they come
    on a stick."""
    drop = os.path.join(work, "stick")
    os.makedirs(drop, exist_ok=True)
    program = os.path.join(drop, "UpdateTAVO.exe")
    shutil.copy2(os.path.join(windows_build, "bin", "UpdateTAVO.exe"), program)
    shutil.copy2(package, os.path.join(drop, "UpdateTAVO.db3"))
    return program


def package_contents(linux_build, package, work):
    """The rows of a package (DESTDIR, DESTNAME, FLAGS, ATTRIBS) and the
    content of each, read with an independent reader."""
    out = os.path.join(work, "unpacked-" + os.path.basename(os.path.dirname(package)))
    r = subprocess.run([sys.executable, os.path.join(os.path.dirname(HERE), "installer", "read_package.py"),
                        os.path.join(linux_build, "bin", "qxsql"), package, sandbox.PASSWORD, out],
                       check=True, capture_output=True, text=True)
    rows = []
    for line in r.stdout.splitlines():
        dest_dir, dest_name, flags, attribs = line.split("\t")
        with open(os.path.join(out, *dest_dir.split("\\"), dest_name), "rb") as f:
            rows.append((dest_dir, dest_name, flags, attribs, f.read()))
    return rows


def expected_attributes(attribs):
    value = 0
    if "hidden" in attribs:
        value |= FILE_ATTRIBUTE_HIDDEN
    if "system" in attribs:
        value |= FILE_ATTRIBUTE_SYSTEM
    if "readonly" in attribs:
        value |= FILE_ATTRIBUTE_READONLY
    return value


def installed_path(target_unix, dest_dir):
    if not dest_dir.startswith("{app}"):
        fail("the demo package has a row outside {app}: " + dest_dir)
    return os.path.join(target_unix, *[p for p in dest_dir[len("{app}"):].split("\\") if p])


def linux_dos_attributes(path):
    """Hidden and system as the Linux build reads them (user.DOSATTRIB, the
    format Wine and Samba write), read-only from the permission bits."""
    value = 0
    word = sandbox.dos_attributes(path)
    if word:
        value = int(word, 16) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)
    if not os.stat(path).st_mode & stat.S_IWUSR:
        value |= FILE_ATTRIBUTE_READONLY
    return value


def read_ini(path):
    """The entries of a settings file, in file order: (section, key, value)."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"\xff\xfe"):
        text = data[2:].decode("utf-16-le")
    else:
        text = data.decode("utf-8-sig", "replace")
    entries, section = [], None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
        elif "=" in line:
            key, value = line.split("=", 1)
            entries.append((section, key, value))
    return entries


# Rows added to the prepared demo package (whose rows carry no attributes),
# one per combination of the attributes a row may ask for.
ATTRIBUTE_ROWS = [
    ("{app}\\Lumar\\Txt", "Skrita.txt", "hidden"),
    ("{app}\\Lumar\\Txt", "Sistemska.txt", "system"),
    ("{app}\\Lumar\\Txt", "Samo za branje.txt", "readonly"),
    ("{app}\\Lumar", "Zaščitena.dat", "hidden system readonly"),
]


def add_attribute_rows(linux_build, package):
    statements = ["begin;"]
    for dest_dir, dest_name, attribs in ATTRIBUTE_ROWS:
        content = zlib.compress(f"{dest_name}: {attribs}\n".encode("utf-8"), 9)
        texts = ", ".join(sandbox.sql_text(v) for v in (dest_dir, dest_name, "", attribs, None))
        statements.append(f"insert into FILES values ({texts}, X'{content.hex()}');")
    statements.append("commit;")
    r = subprocess.run([os.path.join(linux_build, "bin", "qxsql"), "--password", sandbox.PASSWORD, package],
                       input="\n".join(statements) + "\n", capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"the rows with attributes could not be added to {package}:\n{r.stderr}")


def check_end_to_end(wine, work):
    package = sandbox.prepare_package(wine.linux_build, os.path.join(work, "linux"))
    add_attribute_rows(wine.linux_build, package)
    rows = package_contents(wine.linux_build, package, work)
    local_app_data, desktop = reset_installation(wine)
    program = drop_folder(work, wine.windows_build, package)

    status, out, err = wine.run([program, "/SILENT", "/SUPPRESSMSGBOXES", "/DIR=" + TARGET])
    if status != 0:
        fail(f"the installation ended with status {status}:\n{out}{err}")

    # The relocation: the program and its package in the per-user folder.
    per_user = os.path.join(local_app_data, PER_USER_FOLDER_NAME)
    for name, source in (("UpdateTAVO.exe", program), ("UpdateTAVO.db3", package)):
        copy = os.path.join(per_user, name)
        if not os.path.isfile(copy):
            fail(f"the relocation left no {name} in {per_user}")
        with open(copy, "rb") as a, open(source, "rb") as b:
            if a.read() != b.read():
                fail(f"the relocated {name} differs from the one started")

    # Every file byte for byte, with its attributes read by Windows and by
    # the Linux reader of the same file.
    target = wine.unix_path(TARGET)
    windows_paths, expected = [], []
    for dest_dir, dest_name, flags, attribs, content in rows:
        path = os.path.join(installed_path(target, dest_dir), dest_name)
        if not os.path.isfile(path):
            fail(f"{dest_dir}\\{dest_name} was not installed")
        with open(path, "rb") as f:
            if f.read() != content:
                fail(f"{dest_dir}\\{dest_name} differs from the package")
        windows_paths.append(TARGET + dest_dir[len("{app}"):] + "\\" + dest_name)
        expected.append((path, expected_attributes(attribs)))
    mask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
    protected = 0
    for line, (path, want) in zip(wine.probe("attributes", *windows_paths), expected):
        got = int(line, 16) & mask
        if got != want:
            fail(f"{path}: Windows reads the attributes {got:#x}, the package asks for {want:#x}")
        if linux_dos_attributes(path) != want:
            fail(f"{path}: the Linux reader sees {linux_dos_attributes(path):#x}, Windows {got:#x}")
        protected += want != 0
    if protected != len(ATTRIBUTE_ROWS):
        fail(f"{protected} installed files carry attributes, {len(ATTRIBUTE_ROWS)} rows ask for them")

    # The shortcuts of every module, and the three common ones.
    desktop_windows = wine.probe("folders")[1] + "\\" + DESKTOP_FOLDER_NAME
    links = [desktop_windows + "\\" + name + ".lnk" for name, _ in SHORTCUTS]
    for (name, relative), line in zip(SHORTCUTS, wine.probe("shortcut", *links)):
        want_target = TARGET + "\\" + relative
        want_folder = want_target[:want_target.rfind("\\") + 1]
        if line != want_target + "\t" + want_folder:
            fail(f"shortcut {name}: {line!r}, expected {want_target!r} in {want_folder!r}")
    desktop_folder = os.path.join(desktop, DESKTOP_FOLDER_NAME)
    names = sorted(os.listdir(desktop_folder))
    if names != sorted([name + ".lnk" for name, _ in SHORTCUTS] + ["desktop.ini"]):
        fail(f"the desktop folder holds {names}")

    entries = read_ini(os.path.join(desktop_folder, "desktop.ini"))
    if entries != DESKTOP_INI:
        fail(f"desktop.ini holds {entries}")
    ini_attributes, folder_attributes = (int(v, 16) for v in wine.probe(
        "attributes", desktop_windows + "\\desktop.ini", desktop_windows))
    if ini_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) != FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM:
        fail(f"desktop.ini has the attributes {ini_attributes:#x}, not hidden and system")
    # Wine keeps no read-only attribute on folders: only system is seen.
    if not folder_attributes & FILE_ATTRIBUTE_SYSTEM or not folder_attributes & FILE_ATTRIBUTE_DIRECTORY:
        fail(f"the desktop folder has the attributes {folder_attributes:#x}, not system")
    print(f"end-to-end: {len(rows)} files, {protected} with attributes, {len(SHORTCUTS)} shortcuts")


def check_prepare(wine, work):
    tree = os.path.join(work, "build root")
    sandbox.make_demo_tree(tree)
    prep = os.path.join(work, "prepare-windows")
    os.makedirs(prep, exist_ok=True)
    program = os.path.join(prep, "UpdateTAVO.exe")
    shutil.copy2(wine.windows_program("UpdateTAVO.exe"), program)
    package = os.path.join(prep, "UpdateTAVO.db3")
    subprocess.run([os.path.join(wine.linux_build, "bin", "qxsql"), "--password", sandbox.PASSWORD, package,
                    sandbox.PACKAGE_TABLE], check=True, capture_output=True)
    # The build root as Windows sees it: the Z: drive of the Linux root.
    status, out, err = wine.run([program, "/PREPARE", "/SUPPRESSMSGBOXES"],
                                TAVO_BUILD_ROOT="Z:" + tree.replace("/", "\\"))
    if status != 0:
        fail(f"/PREPARE under Wine ended with status {status}:\n{out}{err}")

    windows_rows = package_contents(wine.linux_build, package, work)
    linux_package = sandbox.prepare_package(wine.linux_build, os.path.join(work, "linux"))
    linux_rows = package_contents(wine.linux_build, linux_package, work)
    if [r[:4] for r in windows_rows] != [r[:4] for r in linux_rows]:
        fail("the rows prepared under Wine differ from the Linux build's:\n" +
             "\n".join(f"{a[:4]} / {b[:4]}" for a, b in zip(windows_rows, linux_rows) if a[:4] != b[:4]))
    for a, b in zip(windows_rows, linux_rows):
        if a[4] != b[4]:
            fail(f"{a[0]}\\{a[1]}: the content prepared under Wine differs")

    # The Linux build installs the package made under Wine.
    with open(package, "rb") as f:
        with sandbox.Sandbox(wine.linux_build, f.read()) as box:
            status, err = box.install(RUN_TIMEOUT)
            if status != 0:
                fail(f"the Linux build does not install the package made under Wine ({status}):\n{err}")
            installed = sandbox.files_under(box.target)
    for dest_dir, dest_name, _, _, content in windows_rows:
        rel = os.path.join(*[p for p in dest_dir[len("{app}"):].split("\\") if p], dest_name)
        if installed.get(rel) != content:
            fail(f"the Linux build installed {rel} wrongly")
    print(f"prepare: {len(windows_rows)} rows, the same as the Linux build's, installed by it byte for byte")


def bmp_to_png(bmp_path, png_path):
    """Writes a 24-bit bottom-up BMP as a PNG, with nothing but zlib."""
    with open(bmp_path, "rb") as f:
        data = f.read()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little")
    height = int.from_bytes(data[22:26], "little", signed=True)
    stride = (width * 3 + 3) // 4 * 4
    raw = bytearray()
    for y in range(abs(height)):
        row = height - 1 - y if height > 0 else y
        line = data[offset + row * stride:offset + row * stride + width * 3]
        raw.append(0)
        for x in range(0, len(line), 3):
            raw += bytes((line[x + 2], line[x + 1], line[x]))

    def chunk(kind, body):
        return (len(body).to_bytes(4, "big") + kind + body +
                zlib.crc32(kind + body).to_bytes(4, "big"))
    header = width.to_bytes(4, "big") + abs(height).to_bytes(4, "big") + bytes((8, 2, 0, 0, 0))
    with open(png_path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


def check_window(wine, work):
    package = os.path.join(work, "empty", "UpdateTAVO.db3")
    os.makedirs(os.path.dirname(package), exist_ok=True)
    sandbox.make_package(wine.linux_build, package, [])
    reset_installation(wine)
    program = drop_folder(work, wine.windows_build, package)
    installer = subprocess.Popen(["wine", program], env=wine.env(), stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
    bmp = os.path.join(work, "installer-window.bmp")
    try:
        lines = wine.probe("window", FORM_CLASS, "60000", "Z:" + bmp.replace("/", "\\"))
    finally:
        try:
            out, err = installer.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            installer.kill()
            out, err = installer.communicate()
    if installer.returncode != 0:
        fail(f"the installer ended with status {installer.returncode} when its window was closed:\n"
             f"{err.decode('utf-8', 'replace')}")
    artifacts = os.path.join(wine.windows_build, "artifacts")
    os.makedirs(artifacts, exist_ok=True)
    bmp_to_png(bmp, os.path.join(artifacts, "installer-window.png"))

    if "client 602 269" not in lines:
        fail(f"the window's client area is not 602 x 269:\n" + "\n".join(lines))
    caption = next((line[len("caption "):] for line in lines if line.startswith("caption ")), "")
    if not caption.startswith("TAVO - namestitev verzije ") or len(caption.split(" ")[-1].split(".")) != 4:
        fail(f"the window's caption is {caption!r}")
    texts = " | ".join(lines)
    for text in ("Izbira ciljnega mesta", "C:\\ProgramData\\QX sistemi", "Programi", "Lumarija", "Pelinar",
                 "Trombek", "Nuvelica", "Zavikon", "Moskarin", "Namesti"):
        if text not in texts:
            fail(f"the window shows no {text!r}:\n" + "\n".join(lines))
    print("window: " + caption + "; screenshot in " + os.path.join(artifacts, "installer-window.png"))


def check_refusals(wine, work):
    local_app_data, desktop = reset_installation(wine)
    target = wine.unix_path(TARGET)

    def nothing_written(case):
        for path in (target, os.path.join(desktop, DESKTOP_FOLDER_NAME)):
            if os.path.lexists(path):
                fail(f"{case}: {path} was written")

    # A window of the suite is open: the installation is refused.
    package = sandbox.prepare_package(wine.linux_build, os.path.join(work, "linux"))
    program = drop_folder(work, wine.windows_build, package)
    holder = subprocess.Popen(["wine", wine.windows_program("qx_winprobe.exe"), "hold-window", SUITE_CLASS],
                              env=wine.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        if holder.stdout.readline().strip() != b"ready":
            fail("the window of the suite could not be opened")
        status, out, err = wine.run([program, "/SILENT", "/SUPPRESSMSGBOXES", "/DIR=" + TARGET])
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)
    if status != 1:
        fail(f"with a window of the suite open the installation ended with status {status}:\n{out}{err}")
    nothing_written("a window of the suite open")

    # A hostile package: its second row climbs out of the target.
    reset_installation(wine)
    hostile = os.path.join(work, "hostile", "UpdateTAVO.db3")
    os.makedirs(os.path.dirname(hostile), exist_ok=True)
    sandbox.make_package(wine.linux_build, hostile, [
        ("{app}\\Lumar", "Lumar.exe", "", "", b"a sound row"),
        ("{app}\\..\\..\\windows", "evil.dll", "", "", b"outside the target"),
    ])
    shutil.rmtree(os.path.dirname(program))
    program = drop_folder(work, wine.windows_build, hostile)
    status, out, err = wine.run([program, "/SILENT", "/SUPPRESSMSGBOXES", "/DIR=" + TARGET])
    if status != 1 or "ni veljaven!" not in out + err:
        fail(f"the hostile package ended with status {status}:\n{out}{err}")
    nothing_written("a hostile package")
    if os.path.lexists(os.path.join(wine.prefix, "drive_c", "windows", "evil.dll")):
        fail("the hostile row was written outside the target")
    print("refusals: an open window of the suite and a hostile package end with status 1, nothing written")


def check_close_during_run(wine, work):
    # Six module programs of 24 MiB of random bytes: the run takes seconds.
    big = ["Lumar.exe", "Zavik.exe", "Pelin.exe", "Tromb.exe", "Nuvel.exe", "Moska.exe"]
    package = sandbox.prepare_package(wine.linux_build, os.path.join(work, "linux"), big_files=big,
                                      big_size=24 << 20)
    # The size of each row's content: the whole file's size (the contents
    # are too large for the hexadecimal export of package_contents).
    r = subprocess.run([os.path.join(wine.linux_build, "bin", "qxsql"), "--json", "--password", sandbox.PASSWORD,
                        package, "select DESTDIR, DESTNAME, length(Uncompress(FILE)) from FILES order by rowid"],
                       check=True, capture_output=True, text=True)
    rows = [json.loads(line) for line in r.stdout.splitlines()]
    _, desktop = reset_installation(wine)
    program = drop_folder(work, wine.windows_build, package)
    installer = subprocess.Popen(["wine", program, "/SILENT", "/SUPPRESSMSGBOXES", "/DIR=" + TARGET],
                                 env=wine.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        wine.probe("close", FORM_CLASS, "60000")
        out, err = installer.communicate(timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        installer.kill()
        fail("the installation did not stop after its window was closed")
    finally:
        if installer.poll() is None:
            installer.kill()
    text = (out + err).decode("utf-8", "replace")
    if installer.returncode != 1:
        fail(f"closing the window during the run ended with status {installer.returncode}, not 1:\n{text}")

    # Every file is whole or absent; no temporary file is left; the run
    # stopped before its end, so no desktop folder was made.
    target = wine.unix_path(TARGET)
    expected = {}
    for dest_dir, dest_name, size in rows:
        expected[os.path.join(installed_path(target, dest_dir), dest_name)] = int(size)
    whole = 0
    for base, _, files in os.walk(target):
        for name in files:
            path = os.path.join(base, name)
            if path not in expected:
                fail(f"closing the window left {path} behind")
            if os.path.getsize(path) != expected[path]:
                fail(f"closing the window left {path} incomplete")
            whole += 1
    if whole == len(rows):
        fail("the run had ended before the window was closed: nothing was stopped")
    # The desktop folder is made with the folder tree, before the walk; its
    # shortcuts and settings only after a complete one.
    desktop_folder = os.path.join(desktop, DESKTOP_FOLDER_NAME)
    if os.path.isdir(desktop_folder) and os.listdir(desktop_folder):
        fail(f"the stopped run made shortcuts: {os.listdir(desktop_folder)}")
    print(f"close-during-run: status 1, {whole} of {len(rows)} files whole, the rest absent, no shortcuts")


CHECKS = {"end-to-end": check_end_to_end, "prepare": check_prepare, "window": check_window,
          "refusals": check_refusals, "close-during-run": check_close_during_run}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CHECKS:
        print(__doc__, file=sys.stderr)
        return 2
    check, linux_build, windows_build = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    for name in ("UpdateTAVO", "qxsql"):
        if not os.access(os.path.join(linux_build, "bin", name), os.X_OK):
            skip(f"the Linux {name} is missing in {linux_build}/bin (scripts/build.sh)")
    work = os.path.join(windows_build, "wine", "checks", check)
    remove_tree(work)
    os.makedirs(work)
    with Wine(linux_build, windows_build, work) as wine:
        wine.windows_program("UpdateTAVO.exe")
        wine.windows_program("qx_winprobe.exe")
        CHECKS[check](wine, work)
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
