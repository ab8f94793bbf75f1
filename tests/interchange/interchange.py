#!/usr/bin/env python3
"""What the Linux qxsql and the Windows qxsql.exe share: the database files
each makes, and the messages each gives.

    interchange.py CHECK LINUX_QXSQL WINDOWS_QXSQL [EMULATOR ...]

Runs on the build machine of a cross build: WINDOWS_QXSQL runs through the
EMULATOR command (Wine). CHECK is one of

  linux-to-windows  an encrypted database that the Linux qxsql makes opens
                    in qxsql.exe with the same password, and reads back the
                    same rows: integers, floats, NULL, text beyond ASCII
                    (čšž, and beyond the basic plane) and blobs, compared
                    through hex(); the same for a file and a password named
                    in čšž;
  windows-to-linux  the same, the other way round;
  wrong-password    a wrong password, and none, fail the same way on both:
                    the same message, byte for byte, and exit status;
  syntax-error      the error of a syntax error is the same bytes on both.

Exits 0 when the check holds and 1 when it does not, printing what differs;
77 (a skipped test for CTest) when LINUX_QXSQL is not there.
"""
import os
import subprocess
import sys
import tempfile

PASSWORD = "738196"
# A name and a password beyond ASCII, and beyond the ANSI code page in which
# a Windows C runtime would pass them to main(): they must reach the library
# as the same UTF-8 on both systems.
WIDE_NAME = "čšž-ČŠŽ-😀.db3"
WIDE_PASSWORD = "geslo-čšž-ČŠŽ"

MAKE = [
    # name: an 8-bit text field; wide: a UTF-16 one, which takes any character.
    "create table T(id integer primary key, name text, data blob, amount real, note text, wide widetext)",
    "insert into T values (1, 'čšž ČŠŽ', x'00ff10e2809c', 2.5, null, 'čšž 中文 😀')",
    "insert into T values (2, 'a|b\nc', zeroblob(3), -1e300, '', '')",
    "insert into T values (3, '€ äöü', x'', 0.1, 'tab\there', null)",
    # Every byte value, and random bytes over several pages.
    "create table B(data blob)",
    "insert into B with recursive n(i) as (select 0 union all select i + 1 from n where i < 4095)"
    " select unhex(group_concat(printf('%02X', i % 256), '')) from n",
    "insert into B values (randomblob(20000))",
]
# An 8-bit text field reads through the library's ANSI code page, which is
# windows-1250 on Linux and the system's on Windows (windows-1252 under Wine
# here, without 'č'): such fields are read whole through the alias hint that
# makes them wide.
READ = [
    'select id, name as "name:widetext", hex(data), amount, note as "note:widetext", wide from T order by id',
    "select length(data), hex(substr(data, 1, 8)), hex(substr(data, 249, 8)) from B order by rowid",
]
# What READ gives on a database made by MAKE. Both programs' readings must
# be this, so that two empty or equally wrong readings fail as well.
EXPECTED = (
    "1|čšž ČŠŽ|00FF10E2809C|2.5||čšž 中文 😀\n"
    "2|a|b\nc|000000|-1e+300||\n"
    "3|€ äöü||0.1|tab\there|\n"
    "4096|0001020304050607|F8F9FAFBFCFDFEFF\n"
    "20000|"
)
# The random bytes, whole: both programs must read the same.
READ_WHOLE = ['select hex(data) as "h:widetext" from B order by rowid']


class Programs:
    def __init__(self, linux, windows, emulator):
        self.linux = [linux]
        self.windows = emulator + [windows]

    def run(self, which, args):
        command = (self.linux if which == "linux" else self.windows) + args
        env = dict(os.environ)
        # Wine reads its Unix command line and file names in the character
        # set of the Unix locale, and writes its own diagnostics to the
        # program's standard error unless told not to.
        env["LC_ALL"] = "C.UTF-8"
        env.setdefault("WINEDEBUG", "-all")
        result = subprocess.run([a.encode() for a in command], stdin=subprocess.DEVNULL, capture_output=True,
                                env=env, timeout=120)
        return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


def differences(what, got, expected):
    if got == expected:
        return []
    return [f"{what}:\n  got      {got!r}\n  expected {expected!r}"]


def check_transfer(programs, maker, reader, folder):
    problems = []
    for name, password in ((PASSWORD + ".db3", PASSWORD), (WIDE_NAME, WIDE_PASSWORD)):
        path = os.path.join(folder, f"{maker}-{name}")
        status, out, err = programs.run(maker, ["--password", password, path] + MAKE)
        if status != 0:
            return [f"the {maker} qxsql could not make {path} (status {status}): {err}"]
        if not os.path.exists(path):
            return [f"the {maker} qxsql made no file named {path}: {os.listdir(folder)}"]
        with open(path, "rb") as f:
            if f.read(16) == b"SQLite format 3\0":
                problems.append(f"{path} is not encrypted")
        whole = {}
        for who in (reader, maker):
            status, out, err = programs.run(who, ["--password", password, path] + READ)
            if not out.startswith(EXPECTED) or status != 0:
                problems.append(f"the {who} qxsql's reading of {name} (status {status}, errors {err!r}):\n"
                                f"  got      {out!r}\n  expected {EXPECTED!r}...")
            whole[who] = programs.run(who, ["--password", password, path] + READ_WHOLE)
            if [len(line) for line in whole[who][1].splitlines()] != [2 * 4096, 2 * 20000]:
                problems.append(f"the {who} qxsql's reading of the blobs of {name}: {whole[who]!r:.300}")
        problems += differences(f"the bytes of {name}, read by the {reader} qxsql (then by the {maker} one)",
                                whole[reader], whole[maker])
    return problems


def same_failure(programs, args, expect_status, expect_start):
    problems = []
    results = {who: programs.run(who, args) for who in ("linux", "windows")}
    for who, (status, out, err) in results.items():
        if status != expect_status or not err.startswith(expect_start) or out:
            problems.append(f"the {who} qxsql, {args}: status {status}, output {out!r}, errors {err!r}")
    problems += differences(f"the errors of {args} (Windows, then Linux)", results["windows"][2],
                            results["linux"][2])
    return problems


def check_wrong_password(programs, folder):
    path = os.path.join(folder, "locked.db3")
    status, _, err = programs.run("linux", ["--password", PASSWORD, path] + MAKE)
    if status != 0:
        return [f"the Linux qxsql could not make {path}: {err}"]
    return (same_failure(programs, ["--password", "123", path, "select 1"], 1, "SQLite3 error 26\r\n") +
            same_failure(programs, [path, "select 1"], 1, "Missing password for encrypted database\n"))


def check_syntax_error(programs, folder):
    return (same_failure(programs, [":memory:", "selec 1"], 1, "SQLite3 error 1\r\n") +
            same_failure(programs, [":memory:", "select 'čšž' fromm T"], 1, "SQLite3 error 1\r\n"))


CHECKS = {
    "linux-to-windows": lambda programs, folder: check_transfer(programs, "linux", "windows", folder),
    "windows-to-linux": lambda programs, folder: check_transfer(programs, "windows", "linux", folder),
    "wrong-password": check_wrong_password,
    "syntax-error": check_syntax_error,
}


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in CHECKS:
        print(__doc__)
        return 2
    check, linux, windows, emulator = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    if not os.access(linux, os.X_OK):
        print(f"interchange: skipped: no Linux qxsql at {linux} (build it, or set QX_LINUX_QXSQL)")
        return 77
    with tempfile.TemporaryDirectory(prefix="qxinterchange-") as folder:
        problems = CHECKS[check](Programs(linux, windows, emulator), folder)
    for problem in problems:
        print(problem)
    print(f"interchange {check}: " + ("differs" if problems else "the same on both systems"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
