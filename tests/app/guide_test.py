#!/usr/bin/env python3
"""The operator's guide against the programs and the manual pages.

- The synopsis of "Running it" names every option of `renewals --help`, and no other.
- The settings table names every settings key the program knows, and no other.
- The data tool's and the preview tool's sections name every command and option their
  --help gives.
- The exit statuses the guide lists for each program are the ones its manual page lists.
- The README links the guide, and every link of the guide to a file of the project leads
  to one.

Usage: guide_test.py SOURCE-DIR RENEWALS RENEWALS-DATA RENEWALS-PREVIEW
"""
import os
import re
import subprocess
import sys
import tempfile

source, renewals, data_tool, preview_tool = sys.argv[1:5]
guide = open(os.path.join(source, "docs", "guide.md"), encoding="utf-8").read()
readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what)


def section(title, level="##"):
    at = guide.index("\n" + level + " " + title + "\n")
    end = guide.find("\n" + level + " ", at + 1)
    return guide[at:end if end >= 0 else len(guide)]


def options(text):
    return set(re.findall(r"--[a-z][a-z-]+", text))


def help_of(*command):
    return subprocess.run(list(command) + ["--help"], capture_output=True, text=True, check=True).stdout


def compare(what, documented, known):
    for name in sorted(known - documented):
        fail("%s: the guide does not name %s" % (what, name))
    for name in sorted(documented - known):
        fail("%s: the guide names %s, which the program does not know" % (what, name))


# The program's options, in the synopsis of "Running it".
running = section("Running it")
synopsis = re.search(r"\n\n((?:    .*\n)+)", running).group(1)
compare("renewals options", options(synopsis), options(help_of(renewals)))

# The settings keys: the program names the ones it knows when it meets an unknown one.
work = tempfile.mkdtemp()
bad = os.path.join(work, "bad.conf")
open(bad, "w").write("no-such-key = 1\n")
done = subprocess.run([renewals, "--config", bad], stdin=subprocess.DEVNULL, capture_output=True, text=True)
known = re.search(r"\(known: (.*)\)$", done.stderr.strip())
if done.returncode != 2 or not known:
    fail("an unknown settings key: status %d, %s" % (done.returncode, done.stderr.strip()))
else:
    table = section("Settings", "###")
    keys = set(re.findall(r"^\| `([a-z][a-z-]+(?:-N)?)` \|", table, re.M))
    compare("settings keys", keys, set(k.strip() for k in known.group(1).split(",")))

# The data tool's commands and their options.
tool_text = section("The data tool") + section("The renewal history")
commands = re.findall(r"^  ([a-z]+)  ", help_of(data_tool).split("Subcommands:")[1], re.M)
if not commands:
    fail("renewals-data --help names no command")
for command in commands:
    if not re.search(r"renewals-data " + command + r"\b", tool_text):
        fail("the guide does not show renewals-data %s" % command)
    for option in options(help_of(data_tool, command)) - {"--help", "--version"}:
        if option not in tool_text:
            fail("the guide does not name renewals-data %s %s" % (command, option))

# The preview tool's options.
# (The page also names the program's own --preview, which the tool's help names too.)
compare("renewals-preview options", options(section("The print preview")),
        options(help_of(preview_tool)) - {"--help", "--version"} | {"--preview"})

# Exit statuses, program by program, against the manual pages.
statuses = section("Exit status", "###")
listed = {}
program = None
for row in re.findall(r"^\|\s*(.*?)\s*\|\s*(\d[\d, +n]*?)\s*\|", statuses, re.M):
    name = row[0].strip("`") or program
    program = name
    listed.setdefault(name, set()).update(re.findall(r"\d+(?: \+ n)?", row[1]))
for name, page in (("renewals", "renewals.1"), ("renewals-data", "renewals-data.1"),
                   ("renewals-preview", "renewals-preview.1")):
    text = open(os.path.join(source, "docs", page), encoding="utf-8").read()
    exit_section = text[text.index(".SH EXIT STATUS"):]
    exit_section = exit_section[:exit_section.find("\n.SH ", 1)]
    on_page = set(re.findall(r"^\.B (\d+)$", exit_section, re.M))
    in_guide = set(s for s in listed.get(name, set()) if "+" not in s)
    if not in_guide:
        fail("the guide lists no exit status of %s" % name)
    elif on_page and in_guide != on_page:
        fail("exit statuses of %s: the guide %s, the manual page %s" % (name, sorted(in_guide), sorted(on_page)))

# The README leads to the guide; the guide's own links lead to files of the project.
if "](docs/guide.md)" not in readme:
    fail("the README does not link the guide")
for target in re.findall(r"\]\(([^)#:]+)(?:#[^)]*)?\)", guide):
    if not os.path.exists(os.path.join(source, "docs", target)):
        fail("the guide links %s, which does not exist" % target)

subprocess.run(["rm", "-rf", work])
if failures:
    sys.exit(1)
print("the guide names what the programs know")
