#!/usr/bin/env python3
"""The README's first hour, run as written.

Each step of "The first hour" is run in order in a fresh folder that holds `build/` (the
programs under test) and nothing else, as a reader would run it in the project's folder: its
commands as the README writes them (`make run` and `make demo-reset` as the Makefile's
recipes), the program answered with the step's table of answers (a step without a table
answers as the step before it). Every command must end with status 0; every question of a
table must be shown, with its answer, in the table's order; every line of a block the README
shows after a step must be among the lines the step printed (a date or a time of day stands
for any, `...` for lines left out).

Usage: first_hour_test.py SOURCE-DIR RENEWALS RENEWALS-DATA RENEWALS-PREVIEW
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

source, renewals, data_tool, preview_tool = sys.argv[1:5]
readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
makefile = open(os.path.join(source, "Makefile"), encoding="utf-8").read()
failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what)


def section(text, title):
    at = text.index("\n## " + title + "\n")
    end = text.find("\n## ", at + 1)
    return text[at:end if end >= 0 else len(text)]


def recipe(target):
    """The commands of a Makefile target, with the variables the README's commands use."""
    body = re.search(r"^" + target + r":.*\n((?:\t.*\n)+)", makefile, re.M).group(1)
    phone = re.search(r"^DEMO_PHONE \?= (.*)$", makefile, re.M).group(1)
    lines = []
    for line in body.strip("\n").split("\n"):
        line = line.strip().lstrip("@")
        lines.append(line.replace("$(BUILD_DIR)", "build").replace("$(DEMO_PHONE)", phone))
    return lines


def steps(text):
    """(title, [commands], table answers or None, [shown blocks]) of each step, in order."""
    found = []
    for title, body in re.findall(r"^### (.*)\n((?:(?!^### ).*\n?)*)", text, re.M):
        commands = [line[4:] for line in body.split("\n") if line.startswith("    ") and line[4:].strip()]
        tables = re.findall(r"\| The screen asks \| Type \|\n\|---\|---\|\n((?:\|.*\|\n)+)", body)
        rows = None
        if tables:
            rows = []
            for line in tables[0].strip().split("\n"):
                question, answer = [cell.strip() for cell in line.strip("|").split("|")]
                typed = re.match(r"`([^`]*)`", answer)
                rows.append((question.strip("`"), typed.group(1) if typed else ""))
        shown = re.findall(r"^```\n(.*?)^```$", body, re.M | re.S)
        found.append((title, commands, rows, shown))
    return found


def pattern(line):
    """A line the README shows, as a pattern: its dates and times of day stand for any."""
    text = re.escape(line.rstrip())
    text = re.sub(r"\d\d/\d\d/\d\d", r"\\d\\d/\\d\\d/\\d\\d", text.replace("\\/", "/"))
    text = re.sub(r"\d\d:\d\d", r"\\d\\d:\\d\\d", text)
    return re.compile("^" + text + "$")


work = tempfile.mkdtemp()
os.makedirs(os.path.join(work, "build"))
for program in (renewals, data_tool, preview_tool):
    os.symlink(os.path.abspath(program), os.path.join(work, "build", os.path.basename(program)))
# The demo office's blank forms, which make run names, as they stand in the project's folder.
os.symlink(os.path.join(os.path.abspath(source), "forms"), os.path.join(work, "forms"))

hour = section(readme, "The first hour")
all_steps = steps(hour)
if len(all_steps) < 8:
    fail("the first hour has %d steps" % len(all_steps))
answers = None
for title, commands, rows, shown in all_steps:
    if rows is not None:
        answers = rows
    printed = []
    for command in commands:
        if command.startswith("make "):
            target = command.split()[1]
            if target == "run":
                # make run writes the demo office when it is missing, then starts the program.
                script = [line for line in recipe("demo") + recipe("run") if not line.startswith("$(")]
            else:
                script = recipe(target)
        else:
            script = [command]
        for line in script:
            words = shlex.split(line)
            asks = words[0] == "build/renewals"
            if asks and answers is None:
                fail("step %r starts the program without answers to give it" % title)
                continue
            typed = "".join(answer + "\n" for _, answer in answers) if asks else ""
            done = subprocess.run(["bash", "-c", line], cwd=work, input=typed, capture_output=True, text=True,
                                  timeout=120)
            if done.returncode != 0:
                fail("step %r: %s ended with status %d: %s" % (title, line, done.returncode, done.stderr.strip()))
            printed += done.stdout.split("\n") + done.stderr.split("\n")
            if asks:
                # The questions come in the table's order, each with its answer.
                at = 0
                for question, answer in answers:
                    found = done.stdout.find(question + answer + "\n", at)
                    if found < 0:
                        fail("step %r: %r (answered %r) is not asked where the table has it" % (title, question,
                                                                                              answer))
                        continue
                    at = found + len(question)
    printed = [line.rstrip() for line in printed]
    for block in shown:
        for line in block.rstrip("\n").split("\n"):
            if line.strip() == "...":
                continue
            if not any(pattern(line).match(p) for p in printed):
                fail("step %r does not show %r" % (title, line))

# What the steps left: the demo office written afresh by the last one, nothing else of them.
office = os.path.join(work, "demo")
if not os.path.exists(os.path.join(office, "A-APT.TAB")):
    fail("the first hour leaves no demo office")
for left in ("LPT1.PRN", "LPT1.pdf", "RENEWALS.DB"):
    if os.path.exists(os.path.join(office, left)):
        fail("make demo-reset leaves demo/%s" % left)

subprocess.run(["rm", "-rf", work])
if failures:
    sys.exit(1)
print("the first hour runs as the README writes it")
