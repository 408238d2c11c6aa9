#!/usr/bin/env python3
"""One PDF per tenant (--pdf-dir), over the demo office, read back with poppler-utils and
checked with qpdf (without them the test is skipped, exit status 77):
 - every mode: one file per tenant printed, named as the history records it; each file's
   text holds its tenant's name and offered amounts and no other tenant's name; its sheets
   are the tenant's (the copies included) and add up to the preview of the whole run;
 - the printer's bytes and the screen are those of the same run without --pdf-dir;
 - a later run replaces a tenant's file; a link at the name is replaced, never written
   through; a file of another program at the name is left alone (the error line, location 38);
 - a folder that is missing or no folder is refused at start-up; the pdf-dir setting;
 - a full disk: the error line, R tries again, E ends the run, nothing half written;
 - SIGTERM, SIGHUP or SIGINT while the files are written (after the first one is there)
   leaves no temporary file in the folder, and every file there whole.
Usage: tenant_pdfs_test.py RENEWALS RENEWALS-DATA"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

renewals, data_tool = sys.argv[1], sys.argv[2]
for tool in ("pdftotext", "pdfinfo", "qpdf"):
    if shutil.which(tool) is None:
        print(f"SKIP: {tool} is not installed")
        sys.exit(77)

work = tempfile.mkdtemp()
office = os.path.join(work, "office") + "/"
printer = os.path.join(work, "LPT1.PRN")
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def lines(*answers):
    return "".join(a + "\n" for a in answers)


# The answers of one run of each mode (the menu's E is added by session()), and the sheets of
# one tenant.
MODES = {
    "mode1_regular": (lines("1", "A", "N", "ABG", "", "01/31/27", "3", "5", "0", "Y", "1", "0", "Y", "R", "Y"), 1),
    "mode1_laser_2_copies": (lines("1", "A", "N", "ABG", "", "01/31/27", "3", "5", "0", "Y", "1", "0", "Y", "L",
                                   "2", "100", "N"), 2),
    "mode2": (lines("2", "A", "N", "ABG", "", "01/31/27", "3", "5", "Y", "1", "1", "Y"), 1),
    "mode3_update": (lines("3", "A", "N", "ABG", "", "01/31/27", "Y", "5", "10", "1.5", "1", "Y"), 1),
    "mode4": (lines("4", "A", "N", "ABG", "", "01/31/27", "2", "3", "5", "Y"), 3),
    "mode5": (lines("5", "A", "N", "01/31/27", "250", "Y"), 3),
    "mode6_2_copies": (lines("6", "A", "N", "ABG", "", "01/31/27", "3", "5", "N", "1", "1", "0", "Y", "2", "M"), 2),
}


def fresh_office():
    subprocess.run([data_tool, "demo", "--force", office], check=True, stdout=subprocess.DEVNULL)
    if os.path.exists(printer):
        os.remove(printer)


def session(answers, *options, status=0):
    """One session of the program; returns its standard output and error."""
    done = subprocess.run([renewals, "--printer", printer, "--phone", "(212) 555-0100", "--menu-program", "",
                           "--config", "/dev/null", *options, office],
                          input=(answers + "E\n").encode("cp437"), capture_output=True)
    out, err = done.stdout.decode("cp437"), done.stderr.decode("cp437")
    if done.returncode != status:
        fail(f"status {done.returncode}, expected {status}: {err.strip()}")
    return out, err


def history(run=None):
    command = [data_tool, "history", office, "--format", "json"] + (["--run", str(run)] if run else [])
    return json.loads(subprocess.run(command, check=True, capture_output=True).stdout)


def pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


def info_of(pdf):
    return subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout


def text_of(pdf):
    return subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True, text=True).stdout


def printed_amount(value):
    return f"{value:,.2f}"


def check_run(name, folder, copies):
    """The files of the last run against its history rows and its preview."""
    runs = history()
    last = max(row["run"] for row in runs)
    rows = [row for row in runs if row["run"] == last and row["outcome"] != "passed"]
    if not rows:
        fail(f"{name}: nothing printed")
        return
    files = sorted(os.listdir(folder))
    expected = sorted(row["pdf_file"] for row in rows)
    if files != expected:
        fail(f"{name}: files {files}, the history names {expected}")
        return
    names = {row["tenant_name"] for row in rows}
    total = 0
    for row in rows:
        pdf = os.path.join(folder, row["pdf_file"])
        prefix = f"{row['building']:03d}-{row['account']:03d}-"
        if not row["pdf_file"].startswith(prefix):
            fail(f"{name}: {row['pdf_file']} is not named for {prefix}")
        check = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
        if check.returncode != 0:
            fail(f"{name}: qpdf finds {pdf} damaged: {check.stdout}")
        text = text_of(pdf)
        if row["tenant_name"] not in text:
            fail(f"{name}: {row['pdf_file']} lacks its tenant's name {row['tenant_name']}")
        for other in names - {row["tenant_name"]}:
            if other in text:
                fail(f"{name}: {row['pdf_file']} holds another tenant's name, {other}")
        for column in ("rent_1yr", "rent_2yr", "garage_rent_1yr", "security_1yr", "security_2yr"):
            if row.get(column) and printed_amount(row[column]) not in text:
                fail(f"{name}: {row['pdf_file']} lacks its {column} {printed_amount(row[column])}")
        info = info_of(pdf)
        if f"renewals tenant {row['building']:03d}-{row['account']:03d}, run {last}" not in info:
            fail(f"{name}: {row['pdf_file']}'s keywords do not name the tenant and run {last}: {info}")
        if f"apartment {row['apt_no']}" not in info:
            fail(f"{name}: {row['pdf_file']}'s information does not name apartment {row['apt_no']}")
        sheets = pages(pdf)
        total += sheets
        if sheets % copies != 0:
            fail(f"{name}: {row['pdf_file']} has {sheets} sheets, not a whole number of {copies} copies")
    preview = pages(os.path.join(work, "whole.pdf"))
    if total != preview:
        fail(f"{name}: the tenants' sheets add up to {total}, the preview of the run has {preview}")
    if len(files) * copies > total:
        fail(f"{name}: {total} sheets for {len(files)} tenants of {copies} copies")


# Every mode, and the same run without --pdf-dir: the printer's bytes and the screen alike.
for name, (answers, copies) in MODES.items():
    folder = os.path.join(work, name)
    os.mkdir(folder)
    fresh_office()
    plain = session(answers)
    with open(printer, "rb") as f:
        plain_bytes = f.read()
    fresh_office()
    with_pdfs = session(answers, "--pdf-dir", folder, "--preview", os.path.join(work, "whole.pdf"))
    with open(printer, "rb") as f:
        if f.read() != plain_bytes:
            fail(f"{name}: the printer's bytes differ with --pdf-dir")
    if with_pdfs != plain:
        fail(f"{name}: the screen differs with --pdf-dir")
    check_run(name, folder, copies)

# A later run replaces the file; a link at a name is replaced, its target untouched; a file
# of another program at a name is left alone and the error line says so.
name, (answers, copies) = "mode4", MODES["mode4"]
folder = os.path.join(work, "later")
os.mkdir(folder)
fresh_office()
session(answers, "--pdf-dir", folder)
first = sorted(os.listdir(folder))
victim = os.path.join(work, "victim")
with open(victim, "w") as f:
    f.write("keep me")
linked = os.path.join(folder, first[0])
os.remove(linked)
os.symlink(victim, linked)
session(answers, "--pdf-dir", folder, "--preview", os.path.join(work, "whole.pdf"))
check_run("a later run", folder, copies)
if os.path.islink(linked):
    fail("the link at a tenant's name was kept")
with open(victim) as f:
    if f.read() != "keep me":
        fail("the link's target was written")
runs = history()
for pdf in first:
    if f", run {max(r['run'] for r in runs)}" not in info_of(os.path.join(folder, pdf)):
        fail(f"{pdf} was not replaced by the later run")

theirs = os.path.join(folder, first[1])
os.remove(theirs)
with open(theirs, "w") as f:
    f.write("the landlord's own notes")
out, err = session(answers + "E\n", "--pdf-dir", folder)
if "FILE IN USE ( 70  38 ) TYPE (R)ETRY OR (E)ND" not in out:
    fail(f"no error line for a file of another program at {first[1]}: {out[-400:]}")
if first[1] not in err:
    fail(f"the error's words do not name {first[1]}: {err}")
with open(theirs) as f:
    if f.read() != "the landlord's own notes":
        fail("a file of another program was replaced")
rows = [r for r in history() if r["run"] == max(x["run"] for x in history())]
if [r["pdf_file"] for r in rows if r["pdf_file"]] != [first[0]]:
    fail(f"after E at the second tenant's file the history names {[r['pdf_file'] for r in rows]}")
if any(n.startswith(".") for n in os.listdir(folder)):
    fail(f"a temporary file was left: {os.listdir(folder)}")

# "E" at a tenant's file in an update: the tenant is done as without a file (its record
# rewritten, its row recorded), then the run ends.
folder = os.path.join(work, "update")
os.mkdir(folder)
fresh_office()
first_name = "001-010-GARCIA_MARIA-M3.pdf"
with open(os.path.join(folder, first_name), "w") as f:
    f.write("the landlord's own notes")
session(MODES["mode3_update"][0] + "E\n", "--pdf-dir", folder)
runs = history()
rows = [r for r in runs if r["run"] == max(x["run"] for x in runs)]
if [(r["account"], r["outcome"], r["pdf_file"]) for r in rows] != [(10, "rewritten", "")]:
    fail(f"E at the first tenant's file of an update: {[(r['account'], r['outcome'], r['pdf_file']) for r in rows]}")
if sorted(os.listdir(folder)) != [first_name]:
    fail(f"E at the first tenant's file of an update left {os.listdir(folder)}")

# The folder must be there when the program starts: one line, status 2, nothing made.
for bad, words in ((os.path.join(work, "none"), "no such folder"), (victim, "it is not a folder")):
    out, err = session("", "--pdf-dir", bad, status=2)
    if err.strip() != f"renewals: the PDF folder {bad} cannot be used: {words}":
        fail(f"--pdf-dir {bad}: {err!r}")
if os.path.exists(os.path.join(work, "none")):
    fail("a missing PDF folder was made")

# The setting.
folder = os.path.join(work, "setting")
os.mkdir(folder)
config = os.path.join(work, "renewals.conf")
with open(config, "w") as f:
    f.write(f'pdf-dir = "{folder}"\n')
os.chmod(config, 0o600)
fresh_office()
subprocess.run([renewals, "--printer", printer, "--phone", "(212) 555-0100", "--menu-program", "", "--config",
                config, office], input=(MODES["mode2"][0] + "E\n").encode(), capture_output=True, check=True)
if len(os.listdir(folder)) != len([r for r in history() if r["run"] == max(x["run"] for x in history())]):
    fail(f"the pdf-dir setting: {os.listdir(folder)}")

# A full disk: a small file system of its own, where one can be mounted.
script = f"""
set -eu
mkdir -p '{work}/small'
mount -t tmpfs -o size=12k tmpfs '{work}/small' || exit 77
head -c 6000 /dev/zero > '{work}/small/filler'
printf '{MODES["mode4"][0].encode("unicode_escape").decode()}R\\nE\\nE\\n' |
  '{renewals}' --printer '{printer}' --menu-program '' --config /dev/null --no-history --pdf-dir '{work}/small' \
  '{office}' > '{work}/full.out' 2> '{work}/full.err' || true
ls -A '{work}/small' > '{work}/full.ls'
for f in '{work}'/small/*.pdf; do if [ -e "$f" ]; then qpdf --check "$f" > /dev/null; fi; done
"""
if subprocess.run(["unshare", "--mount", "true"], capture_output=True).returncode == 0:
    fresh_office()
    done = subprocess.run(["unshare", "--mount", "bash", "-c", script], capture_output=True, text=True)
    if done.returncode == 0:
        with open(os.path.join(work, "full.out"), encoding="cp437") as f:
            out = f.read()
        shown = out.count("FILE IN USE ( 61  38 ) TYPE (R)ETRY OR (E)ND")
        if shown != 2:
            fail(f"a full disk: the error line {shown} times, expected 2 (the failure and after R)")
        with open(os.path.join(work, "full.ls")) as f:
            left = f.read().split()
        if any(n.startswith(".") for n in left):
            fail(f"a full disk left a temporary file: {left}")
    elif done.returncode != 77:
        fail(f"the full disk could not be tried: {done.stderr}")
    else:
        print("note: no tmpfs could be mounted; the full disk is not tried")
else:
    print("note: no mount namespace; the full disk is not tried")

# A signal that ends the program while the tenants' files are written: sent as soon as the
# first file is there, so that it lands while the others are written.
for signal_number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
    fresh_office()
    folder = os.path.join(work, f"signal-{signal_number}")
    os.mkdir(folder)
    program = subprocess.Popen([renewals, "--printer", printer, "--menu-program", "", "--config", "/dev/null",
                                "--no-history", "--pdf-dir", folder, office], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program.stdin.write((MODES["mode4"][0] + "E\n").encode("cp437"))
    program.stdin.flush()
    while program.poll() is None and not any(n.endswith(".pdf") for n in os.listdir(folder)):
        time.sleep(0.0005)
    ended_early = program.poll() is not None
    program.send_signal(signal_number)
    program.stdin.close()
    program.wait()
    left = sorted(os.listdir(folder))
    if ended_early or program.returncode != -signal_number:
        print(f"note: signal {signal_number}: the run had ended before it (status {program.returncode})")
    if not left:
        fail(f"signal {signal_number}: not even the first file was written")
    if any(not n.endswith(".pdf") or n.startswith(".") for n in left):
        fail(f"signal {signal_number} left a temporary file: {left}")
    for name in left:
        if subprocess.run(["qpdf", "--check", os.path.join(folder, name)], capture_output=True).returncode != 0:
            fail(f"signal {signal_number}: {name} is not whole")

shutil.rmtree(work)
sys.exit(1 if failures else 0)
