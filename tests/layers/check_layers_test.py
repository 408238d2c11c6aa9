#!/usr/bin/env python3
"""check_layers.py against copies of the source, each with one breach made for it: the check
passes the copy as it is and fails each breach, naming the file or library at fault.

Usage: check_layers_test.py SOURCE-DIR CHECK-LAYERS
"""
import os
import shutil
import subprocess
import sys
import tempfile

source, check = sys.argv[1:3]
failures = []


def copy():
    work = tempfile.mkdtemp()
    for part in ("src", "tests"):
        shutil.copytree(os.path.join(source, part), os.path.join(work, part),
                        ignore=shutil.ignore_patterns("corpus", "golden", "*.prn", "*.png", "*.pdf"))
    return work


def write(work, path, text, append=False):
    full = os.path.join(work, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "a" if append else "w", encoding="utf-8") as f:
        f.write(text)


def replace(work, path, old, new):
    full = os.path.join(work, path)
    text = open(full, encoding="utf-8").read()
    assert old in text, (path, old)
    open(full, "w", encoding="utf-8").write(text.replace(old, new, 1))


# (what, how the copy is broken, a word the report must name)
breaches = [
    ("an angle-bracket include of a mode in run control",
     lambda w: write(w, "src/run/scan.cpp", "#include <nonauto/nonauto_modes.h>\n", append=True), "src/run/scan.cpp"),
    ("a file in a subfolder including the program's top",
     lambda w: write(w, "src/run/detail/hidden.h", '#pragma once\n#include "app/program_modes.h"\n'),
     "src/run/detail/hidden.h"),
    ("a file directly in src/", lambda w: write(w, "src/stray.cpp", "int stray() { return 0; }\n"), "src/stray.cpp"),
    ("a folder of src/ without a level",
     lambda w: write(w, "src/extra/extra.cpp", "int extra() { return 0; }\n"), "src/extra"),
    ("an include that climbs out of its folder",
     lambda w: write(w, "src/format/text.cpp", '#include "../laser/laser_modes.h"\n', append=True), "src/format/text.cpp"),
    ("an include of tools/",
     lambda w: write(w, "src/data/codec.cpp", '#include "tools/data/office_json.h"\n', append=True),
     "src/data/codec.cpp"),
    ("one folder including another of its level",
     lambda w: write(w, "src/laser/laser_modes.cpp", '#include "nonauto/nonauto_modes.h"\n', append=True), "src/laser/laser_modes.cpp"),
    ("a link to a library above",
     lambda w: replace(w, "src/run/CMakeLists.txt", "LINKS renewals_ask", "LINKS renewals_newyork renewals_ask"),
     "renewals_run"),
    ("the seventh mode of the tests including the program's top",
     lambda w: write(w, "tests/seventh_mode/seventh/notice_mode.cpp", '#include "app/program_modes.h"\n', append=True),
     "tests/seventh_mode/seventh/notice_mode.cpp"),
    ("a mode named by its number in run control",
     lambda w: write(w, "src/run/scan.cpp", "// only for mode 3\n", append=True), "src/run/scan.cpp"),
]

work = copy()
done = subprocess.run([sys.executable, check, work], capture_output=True, text=True)
if done.returncode != 0:
    failures.append("the copy as it is fails the check: " + done.stdout)
shutil.rmtree(work)

for what, breach, named in breaches:
    work = copy()
    breach(work)
    done = subprocess.run([sys.executable, check, work], capture_output=True, text=True)
    if done.returncode == 0:
        failures.append("%s passes the check" % what)
    elif named not in done.stdout:
        failures.append("%s: the check does not name %s: %s" % (what, named, done.stdout.strip()))
    shutil.rmtree(work)

for failure in failures:
    print("FAIL: " + failure)
sys.exit(1 if failures else 0)
