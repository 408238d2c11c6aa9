#!/usr/bin/env bash
# The README and the operator's guide against the program: `make run` passes a telephone
# number and no menu program; the questions that the guide's "The modes and their questions"
# names for each mode appear, in the guide's order, on the screen of runs of that mode; the
# commands the README gives (make run, make demo-reset) are the Makefile's targets; the example
# settings file is read without a word. (The README's first hour itself is run by
# first_hour_test.py.)
# Without python3 the test cannot run: it is reported as skipped (exit status 77).
# Usage: readme_test.sh SOURCE-DIR RENEWALS RENEWALS-DATA
set -euo pipefail
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
exec python3 - "$@" <<'EOF'
import os
import re
import shlex
import subprocess
import sys
import tempfile

source, renewals, data_tool = sys.argv[1:4]
readme = open(os.path.join(source, "README.md"), encoding="utf-8").read()
guide = open(os.path.join(source, "docs", "guide.md"), encoding="utf-8").read()
makefile = open(os.path.join(source, "Makefile"), encoding="utf-8").read()
failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what)


def section(title, text=readme):
    """The text of a section, from its heading to the next heading of its level."""
    at = text.index("\n## " + title + "\n")
    end = text.find("\n## ", at + 1)
    return text[at:end if end >= 0 else len(text)]


def prompts(text):
    """The questions a text names: the spans in backticks that end with a colon."""
    return [span for span in re.findall(r"`([^`]+)`", text) if span.rstrip().endswith(":")]


work = tempfile.mkdtemp()
office = os.path.join(work, "demo") + "/"


def fresh_office():
    subprocess.run(["rm", "-rf", office], check=True)
    subprocess.run([data_tool, "demo", office], check=True, stdout=subprocess.DEVNULL)


# The options of `make run`, from the Makefile's recipe, with the demo folder and the printer
# of this test.
recipe = re.search(r"^run:.*\n\t(.*)$", makefile, re.M).group(1)
phone = re.search(r"^DEMO_PHONE \?= (.*)$", makefile, re.M).group(1)
run_args = shlex.split(recipe.replace("$(DEMO_PHONE)", phone))[1:]
printer = os.path.join(work, "LPT1.PRN")
run_args = [a.replace("demo/LPT1.PRN", printer).replace("demo/LPT1.pdf", os.path.join(work, "LPT1.pdf"))
            for a in run_args]
run_args = [office if a == "demo/" else a for a in run_args]
if "--phone" not in run_args or "--menu-program" not in run_args:
    fail("make run passes no telephone number or menu program: %s" % recipe)


def run(answers, args=None):
    """The program over the answers (one a line, then E); its screen as text, and its status."""
    done = subprocess.run([renewals] + (args if args is not None else run_args),
                          input="\n".join(answers + ["E"]) + "\n", capture_output=True, text=True, timeout=60)
    return done.stdout, done.returncode, done.stderr


for command in ["make run", "make demo-reset"]:
    if command not in readme:
        fail("the README does not give " + command)
for target in ["run:", "demo-reset:"]:
    if not re.search("^" + target, makefile, re.M):
        fail("the Makefile has no target " + target)

# ---- the packages of the program, as the README names them --------------------------------
install_deps = open(os.path.join(source, "scripts", "install-deps"), encoding="utf-8").read()
run_packages = re.search(r"^run_packages=\(\n(.*?)^\)", install_deps, re.M | re.S).group(1).split()
setup_text = " ".join(section("Set-up").split())
named = {  # the package -> the name the README gives it
    "build-essential": "the compiler", "cmake": "CMake", "libncurses-dev": "ncurses", "libcli11-dev": "CLI11",
    "nlohmann-json3-dev": "nlohmann-json", "zlib1g-dev": "zlib", "libpng-dev": "libpng", "libsqlite3-dev": "SQLite",
}
for package in run_packages:
    if package in ("make", "pkg-config"):
        continue  # tools of the build, not libraries the README lists
    if package not in named:
        fail("scripts/install-deps run installs %s, which the README's package list does not know" % package)
    elif named[package] not in setup_text:
        fail("the README's package list omits %s (%s)" % (named[package], package))

# ---- the questions of every mode ------------------------------------------------------------
modes_text = section("The modes and their questions", guide)
common_table = modes_text[:modes_text.index("Then each mode asks")]
common = []  # (question, asked in mode 5)
for line in common_table.split("\n"):
    cells = line.strip("|").split("|")
    if len(cells) >= 2 and cells[0].strip().startswith("`"):
        common.append((cells[0].strip().strip("`"), "not asked in mode 5" not in cells[1]))
own = {}
for number, text in re.findall(r"^- \*\*(\d) = .*?\*\*(.*?)(?=^- \*\*|\Z)", modes_text, re.M | re.S):
    own[number] = prompts(text)
if sorted(own) != ["1", "2", "3", "4", "5", "6"]:
    fail("the guide describes the modes %s" % sorted(own))

# Runs of each mode that between them reach every question the README names.
runs = {
    "1": [["1", "1", "3", "Y", "10", "ABG", "", "01/31/27", "3", "5", "300", "50", "60", "Y", "1", "0", "Y", "R", "N",
           "Y"],
          ["1", "A", "N", "ABG", "", "01/31/27", "3", "5", "0", "Y", "1", "0", "Y", "L", "1", "150", "Y", "150", "N"]],
    "2": [["2", "A", "N", "ABG", "", "01/31/27", "3", "5", "Y", "1", "1", "Y"]],
    "3": [["3", "1", "1", "N", "ABG", "", "01/31/27", "Y", "99", "99", "99", "99", "Y", "9000", "100", "Y", "9000",
           "100", "Y", "9000", "200", "100", "Y", "9000", "200", "150", "100", "Y", "9000", "200", "100", "Y", "200",
           "100", "Y", "9000", "100", "Y"],
          ["3", "1", "1", "N", "ABG", "", "01/31/27", "N", "5", "0", "Y", "A", "Y", "3", "1.5", "Y"]],
    "4": [["4", "A", "N", "ABG", "", "01/31/27", "2", "5", "3", "Y"],
          ["4", "1", "1", "N", "ABG", "", "01/31/27", "1", "99", "Y", "1300"] + ["99"] * 5],
    "5": [["5", "A", "N", "01/31/27", "250", "Y"]],
    "6": [["6", "A", "N", "ABG", "", "01/31/27", "3", "5", "Y", "20", "25", "1", "1", "1", "Y", "1", "M"]],
}
common_seen = set()
for mode, answers_of_runs in runs.items():
    questions = [q for q, in_mode5 in common if mode != "5" or in_mode5] + own.get(mode, [])
    seen = set()
    for answers in answers_of_runs:
        fresh_office()
        screen, status, err = run(answers)
        # Every question begins a line of the screen.
        dialogue = "\n" + screen[screen.index("MODE #(1-6"):]
        if status != 0:
            fail("a run of mode %s ended with status %d: %s" % (mode, status, err))
        # The questions of the README that this run shows come in the README's order.
        # A question the README names twice (the confirmation, asked again of each tenant)
        # need not come again in a run that asks it once.
        at = 0
        matched = set()
        for question in questions:
            if "\n" + question not in dialogue:
                continue
            seen.add(question)
            found = dialogue.find("\n" + question, at)
            if found < 0:
                if question not in matched:
                    fail("mode %s: %r comes before the question the README names before it" % (mode, question))
                continue
            matched.add(question)
            at = found + len(question)
    for question in own.get(mode, []):
        if question not in seen:
            fail("mode %s: the guide names %r, which no run of the mode shows" % (mode, question))
    common_seen |= seen
for question, _ in common:
    if question not in common_seen:
        fail("the guide names %r among the questions of every run, which no run shows" % question)

# ---- the example settings file --------------------------------------------------------------
example = os.path.join(work, "renewals.conf")
with open(os.path.join(source, "docs", "renewals.conf.example"), encoding="utf-8") as f:
    open(example, "w", encoding="utf-8").write(f.read())
os.chmod(example, 0o600)
fresh_office()
screen, status, err = run([], ["--config", example, "--printer", printer, "--menu-program", "", office])
if status != 0 or err:
    fail("the example settings file is not read without a word: status %d, %s" % (status, err))

subprocess.run(["rm", "-rf", work])
if failures:
    sys.exit(1)
print("README test passed")
EOF
