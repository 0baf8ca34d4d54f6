#!/usr/bin/env python3
"""Checks the manual pages against the programs they describe.

Every page must render without a warning (mandoc -T lint, groff -ww) and carry a date. Every option
a program's --help lists must be in its page (for lumeno-cli: under a heading naming the command),
and every option the page gives to a program or command, and every example command line, must be
accepted by it: the line with --help added ends with status 0. lumeno-cli's page gives options to
commands by the headings of its OPCJE section: the commands in parentheses at a heading's end,
every command under "Każde polecenie", the program itself under any other heading.

check_manpages.py MAN_DIR NAME=PROGRAM...
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

OPTION_LINE = re.compile(r"^  (?:-\w, )?(--[a-z][a-z-]*)")
COMMAND_LINE = re.compile(r"^  ([a-z]+) ")
EVERY_COMMAND = "Każde polecenie"

failures = []


def fail(text):
    failures.append(text)


def run(program, args, env):
    done = subprocess.run([program] + args, capture_output=True, env=env, timeout=60)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def listed_options(help_text):
    """The options of the help's option lines, not the ones its descriptions mention."""
    return {m.group(1) for m in map(OPTION_LINE.match, help_text.splitlines()) if m}


def listed_commands(help_text):
    block = help_text.split("Polecenia:\n", 1)
    if len(block) < 2:
        return []
    commands = []
    for line in block[1].splitlines():
        m = COMMAND_LINE.match(line)
        if not m:
            break
        commands.append(m.group(1))
    return commands


def plain(text):
    return text.replace("\\-", "-").replace("\\&", "")


def page_options(page, commands):
    """(option, takes a value, heading) of every item head in the OPCJE section."""
    found = []
    section = heading = None
    lines = page.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(".SH "):
            section, heading = line[4:].strip().strip('"'), ""
        elif line.startswith(".SS ") and section == "OPCJE":
            heading = line[4:].strip().strip('"')
        elif line == ".TP" and section == "OPCJE" and i + 1 < len(lines):
            head = plain(lines[i + 1])
            takes_value = head.startswith(".BI ")
            for option in re.findall(r"(?<![\w-])--[a-z][a-z-]*", head):
                found.append((option, takes_value, heading))
    return found


def heading_commands(heading, commands):
    """The commands a heading of lumeno-cli's options names in its parentheses ("Okres (periodic,
    export)"), every command for "Każde polecenie"; None for the program's own options."""
    if EVERY_COMMAND in heading:
        return list(commands)
    inside = re.search(r"\(([^)]*)\)\s*$", heading)
    if not inside:
        return None
    named = [w.strip() for w in inside.group(1).split(",")]
    for w in named:
        if w not in commands:
            fail(f"the heading \"{heading}\" names {w}, which is no command")
    return named


def examples(page, name):
    """The command lines of the page's example blocks that run the program."""
    lines, inside = [], False
    for line in page.splitlines():
        if line in (".EX", ".nf"):
            inside = True
        elif line in (".EE", ".fi"):
            inside = False
        elif inside:
            lines.append(plain(line))
    for line in lines:
        tokens = shlex.split(line.replace("$HOME", "/tmp"))
        # sudo -u user, env, VAR=value before the program.
        while tokens and (tokens[0] in ("sudo", "env") or re.match(r"^[A-Z_]+=", tokens[0])):
            tokens = tokens[3:] if tokens[0] == "sudo" and tokens[1:2] == ["-u"] else tokens[1:]
        if not tokens or tokens[0] != name:
            continue
        args = []
        for t in tokens[1:]:
            if t in ("|", "||", "&&", "&", ";", ">"):
                break
            args.append(t)
        yield line, args


def check_rendering(name, path, text):
    if not re.search(r'^\.TH \S+ 1 "?\d{4}-\d{2}-\d{2}', text, re.M):
        fail(f"{name}.1: .TH carries no date")
    groff = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-ww", "-z", path], capture_output=True)
    if groff.returncode != 0 or groff.stderr:
        fail(f"{name}.1: groff -ww: {groff.stderr.decode()}")
    if shutil.which("mandoc"):
        lint = subprocess.run(["mandoc", "-T", "lint", "-W", "warning", path], capture_output=True)
        if lint.returncode != 0 or lint.stdout or lint.stderr:
            fail(f"{name}.1: mandoc -T lint: {lint.stdout.decode()}{lint.stderr.decode()}")
    else:
        print("mandoc not installed: lint skipped")


def check_program(man_dir, name, program, env):
    path = os.path.join(man_dir, name + ".1")
    if not os.path.exists(path):
        fail(f"no manual page {path} for {name}")
        return
    with open(path, encoding="utf-8") as f:
        page = f.read()
    check_rendering(name, path, page)

    status, help_text, err = run(program, ["--help"], env)
    if status != 0 or err or "Użycie:" not in help_text:
        fail(f"{name} --help: status {status}, stderr {err!r}, output {help_text[:200]!r}")
    english = [w for w in ("Usage:", "Options:", "Arguments:", "Displays") if w in help_text]
    if english:
        fail(f"{name} --help is not all Polish: {english}")
    status, out, err = run(program, ["--version"], env)
    if status != 0 or "(Pelvaro)" not in out:
        fail(f"{name} --version: status {status}, output {out!r} {err!r}")
    status, out, err = run(program, ["--no-such-option"], env)
    if status != 2 or out or "Nieznana opcja: --no-such-option" not in err:
        fail(f"{name} --no-such-option: status {status}, stdout {out!r}, stderr {err!r}")

    commands = listed_commands(help_text)
    documented = page_options(page, commands)
    # Which options the page gives to the program itself (None) and to each command.
    given = {}
    for option, takes_value, heading in documented:
        targets = heading_commands(heading, commands) if commands else None
        for target in targets if targets is not None else [None]:
            given.setdefault(target, {})[option] = takes_value

    helps = {None: help_text}
    for command in commands:
        status, helps[command], err = run(program, [command, "--help"], env)
        if status != 0 or err:
            fail(f"{name} {command} --help: status {status}, stderr {err!r}")
    for target, text in helps.items():
        where = name if target is None else f"{name} {target}"
        for option in sorted(listed_options(text) - set(given.get(target, {}))):
            fail(f"{where} --help lists {option}, which the manual page does not give it")
        for option, takes_value in sorted(given.get(target, {}).items()):
            args = ([target] if target else []) + [option + ("=x" if takes_value else ""), "--help"]
            if target is None and option == "--version" and commands:
                args = [option]
            status, out, err = run(program, args, env)
            if status != 0:
                fail(f"the manual page gives {option} to {where}, which refuses it: status {status}, {err.strip()}")

    for line, args in examples(page, name):
        status, out, err = run(program, args + ["--help"], env)
        if status != 0:
            fail(f"{name}.1 example refused: {line}\n  status {status}: {err.strip()}")


def main():
    man_dir = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        env = dict(os.environ)
        env["PELVARO_SETTINGS"] = os.path.join(scratch, "no-settings.conf")
        env["QT_QPA_PLATFORM"] = "offscreen"
        env["HOME"] = scratch
        for pair in sys.argv[2:]:
            name, program = pair.split("=", 1)
            check_program(man_dir, name, program, env)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
