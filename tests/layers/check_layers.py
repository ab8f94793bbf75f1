#!/usr/bin/env python3
"""Keeps the layers of the product's sources honest.

    tests/layers/check_layers.py [SOURCE_DIR]
    tests/layers/check_layers.py --self-test

Reads every #include of the sources under Components/, platform/,
installer/ and tools/ and checks the rules of the README's architecture:

- Qt is included only by the Qt back ends (a folder named qt/);
- headers of the POSIX system are included only by the POSIX back ends (a
  folder named posix/), and X11's only by the POSIX back end of window
  lookup;
- headers of Windows are included only by the Windows back ends (a folder
  named win32/);
- the library (Components/) includes nothing of the installer;
- the platform includes nothing of the library or the installer.

Tests, benchmarks and fuzz targets are not checked: they may use Qt and
POSIX freely. Prints one line per broken rule and exits 1; exits 0 when
every rule holds. --self-test runs the check on a small tree that breaks
each rule once, and fails unless each is reported, so that the check
cannot pass by seeing nothing.
"""
import os
import re
import sys

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PRODUCT = ("Components", "platform", "installer", "tools")
EXTENSIONS = (".h", ".hpp", ".c", ".cpp")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Headers of the POSIX system (and of the libraries only a POSIX back end
# uses for it): anything under sys/, and these.
POSIX_HEADERS = {
    "unistd.h", "fcntl.h", "dirent.h", "pwd.h", "grp.h", "pty.h", "termios.h", "poll.h", "signal.h", "spawn.h",
    "dlfcn.h", "pthread.h", "libgen.h", "fnmatch.h", "glob.h", "semaphore.h", "sched.h", "utime.h", "utmp.h",
    "wordexp.h", "syslog.h", "netdb.h", "langinfo.h", "iconv.h", "histedit.h",
}
POSIX_PREFIXES = ("sys/", "arpa/", "netinet/", "linux/", "editline/", "readline/")
# The Windows C runtime has an fcntl.h of its own (the _O_ file modes), so a
# Windows back end may include it.
WINDOWS_CRT_TOO = {"fcntl.h"}
# Headers of the Windows system and its C runtime's own extensions.
WINDOWS_HEADERS = {
    "windows.h", "winbase.h", "windef.h", "winnls.h", "winuser.h", "winerror.h", "winternl.h", "ntstatus.h",
    "bcrypt.h", "shlobj.h", "shellapi.h", "shlwapi.h", "objbase.h", "shobjidl.h", "commctrl.h", "io.h",
    "direct.h", "process.h", "conio.h", "knownfolders.h", "aclapi.h", "sddl.h",
}
X11_PREFIXES = ("xcb/", "X11/")
QT_HEADER = re.compile(r"^Qt[A-Za-z]*/|^Q[A-Z][A-Za-z]*$|^q[a-z]+\.h$")


def in_folder(rel, name):
    return f"/{name}/" in "/" + rel.replace(os.sep, "/")


def is_posix(header):
    return header in POSIX_HEADERS or header.startswith(POSIX_PREFIXES)


def is_window_lookup_backend(rel):
    path = rel.replace(os.sep, "/")
    return in_folder(rel, "posix") and os.path.basename(path).startswith("WindowLookup")


def headers_of(folder):
    """The names of the headers below a folder, as includes name them: the
    file name, and the path below the folder."""
    names = set()
    for base, _, files in os.walk(os.path.join(SOURCE_DIR, folder)):
        for name in files:
            if name.endswith((".h", ".hpp")):
                names.add(name)
                names.add(os.path.relpath(os.path.join(base, name), os.path.join(SOURCE_DIR, folder)))
    return names


def sources():
    for top in PRODUCT:
        for base, _, files in os.walk(os.path.join(SOURCE_DIR, top)):
            for name in sorted(files):
                if name.endswith(EXTENSIONS):
                    path = os.path.join(base, name)
                    yield os.path.relpath(path, SOURCE_DIR), path


def check(source_dir):
    """The broken rules of the tree at source_dir, one line each."""
    global SOURCE_DIR
    SOURCE_DIR = source_dir
    library_headers = headers_of("Components")
    installer_headers = headers_of("installer")
    platform_headers = headers_of("platform")
    problems = []
    for rel, path in sources():
        top = rel.split(os.sep)[0]
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                angle, header = m.group(1) == "<", m.group(2)
                closing = ">" if angle else '"'
                where = f"{rel}:{number}: #include {m.group(1)}{header}{closing}"
                if angle and QT_HEADER.search(header) and not in_folder(rel, "qt"):
                    problems.append(f"{where}: Qt outside a qt/ back end")
                if angle and header.startswith(X11_PREFIXES) and not is_window_lookup_backend(rel):
                    problems.append(f"{where}: X11 outside the POSIX back end of window lookup")
                elif angle and is_posix(header) and not in_folder(rel, "posix") and not (
                        header in WINDOWS_CRT_TOO and in_folder(rel, "win32")):
                    problems.append(f"{where}: a POSIX header outside a posix/ back end")
                if angle and header.lower() in WINDOWS_HEADERS and not in_folder(rel, "win32"):
                    problems.append(f"{where}: a Windows header outside a win32/ back end")
                if angle:
                    continue
                own = os.path.basename(header) in headers_of_same_folder(path)
                if top == "Components" and not own and header in installer_headers and header not in library_headers:
                    problems.append(f"{where}: the library includes the installer")
                if top == "platform" and not own and header not in platform_headers and (
                        header in library_headers or header in installer_headers):
                    problems.append(f"{where}: the platform includes the library or the installer")
    return problems


# One file a rule breaks, and the words its report must hold.
SELF_TEST_TREE = {
    "Components/lib/qx_Lib.h": ("#pragma once\n", None),
    "Components/lib/qx_Lib.cpp": ('#include "Run.h"\n', "the library includes the installer"),
    "platform/files/File.cpp": ("#include <unistd.h>\n", "a POSIX header outside a posix/ back end"),
    "platform/files/posix/FilePosix.cpp": ("#include <unistd.h>\n#include <QString>\n",
                                           "Qt outside a qt/ back end"),
    "platform/shell/posix/Other.cpp": ("#include <xcb/xcb.h>\n", "X11 outside the POSIX back end of window lookup"),
    "platform/shell/posix/WindowLookupPosix.cpp": ("#include <xcb/xcb.h>\n", None),
    "platform/ui/Ui.cpp": ('#include "qx_Lib.h"\n', "the platform includes the library or the installer"),
    "platform/text/Text.cpp": ("#include <windows.h>\n", "a Windows header outside a win32/ back end"),
    "platform/text/win32/TextWin32.cpp": ("#include <windows.h>\n#include <fcntl.h>\n#include <io.h>\n", None),
    "tools/qxsql/win32/Lines.cpp": ("#include <unistd.h>\n", "a POSIX header outside a posix/ back end"),
    "installer/Run.h": ("#pragma once\n", None),
    "installer/qt/Window.cpp": ("#include <QWidget>\n#include <sys/stat.h>\n",
                                "a POSIX header outside a posix/ back end"),
}


def self_test():
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        for rel, (text, _) in SELF_TEST_TREE.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        problems = check(root)
    expected = [(rel, words) for rel, (_, words) in SELF_TEST_TREE.items() if words]
    missing = [f"{rel}: {words}" for rel, words in expected
               if not any(p.startswith(rel + ":") and p.endswith(words) for p in problems)]
    if missing or len(problems) != len(expected):
        print("the check misses or invents broken rules:\n  " + "\n  ".join(missing + problems))
        sys.exit(1)
    print(f"the check reports each of the {len(expected)} broken rules of its test tree")


def main():
    if sys.argv[1:] == ["--self-test"]:
        self_test()
        return
    root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else SOURCE_DIR
    if not all(os.path.isdir(os.path.join(root, top)) for top in PRODUCT):
        print(f"{root} does not hold the product's folders ({', '.join(PRODUCT)})")
        sys.exit(2)
    problems = check(root)
    for problem in problems:
        print(problem)
    print(f"{len(problems)} broken rules" if problems else "the layers hold")
    sys.exit(1 if problems else 0)


def headers_of_same_folder(path):
    folder = os.path.dirname(path)
    return {name for name in os.listdir(folder) if name.endswith((".h", ".hpp"))}


if __name__ == "__main__":
    main()
