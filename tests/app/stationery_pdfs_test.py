#!/usr/bin/env python3
"""The stationery beneath the PDFs, over the demo office with the demo's blank forms
(forms/), read back with poppler-utils and checked with qpdf (without them the test is
skipped, exit status 77):
 - mode 1 on both printers and mode 6: every PDF (the preview, each tenant's) passes
   qpdf --check, and its text holds the tenant's name, amounts and the form's labels; the
   printer's bytes are those of the same run without the stationery;
 - the look: one mode-1 and one mode-6 tenant's PDF rendered at 20 dpi against a reference
   picture, within a small tolerance; the same sheet with its form lost, or with the
   fill-ins moved a column against the form, is not taken for it;
 - one session of a mode-1 and a mode-5 run: the preview's mode-1 forms on the form, the
   alignment pattern and mode 5's sheets on plain paper;
 - a mode-5 run leaves the tenant's mode-1 file in place, a later mode-1 run replaces it;
 - without a stationery setting, the preview and the tenants' PDFs are byte for byte those
   of the program before the stationery was drawn (kept in tests/app/stationery);
 - a wrong form description or picture stops the program at start-up: one line, status 2.
Usage: stationery_pdfs_test.py SOURCE-DIR RENEWALS RENEWALS-DATA [--write-references]"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

source, renewals, data_tool = sys.argv[1:4]
write_references = "--write-references" in sys.argv[4:]
for tool in ("pdftotext", "pdftoppm", "qpdf"):
    if shutil.which(tool) is None:
        print(f"SKIP: {tool} is not installed")
        sys.exit(77)

forms = os.path.join(source, "forms")
kept = os.path.join(source, "tests", "app", "stationery")
work = tempfile.mkdtemp()
office = os.path.join(work, "office") + "/"
printer = os.path.join(work, "LPT1.PRN")
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def lines(*answers):
    return "".join(a + "\n" for a in answers)


MODE1_REGULAR = lines("1", "A", "N", "ABG", "", "01/31/27", "3", "5", "0", "Y", "1", "0", "Y", "R", "Y")
MODE1_LASER = lines("1", "A", "N", "ABG", "", "01/31/27", "3", "5", "0", "Y", "1", "0", "Y", "L", "1", "100", "N")
MODE5 = lines("5", "A", "N", "01/31/27", "250", "Y")
MODE6 = lines("6", "A", "N", "ABG", "", "01/31/27", "3", "5", "N", "1", "1", "0", "Y", "2", "M")
DEMO_FORMS = ["--stationery-new-york", os.path.join(forms, "new-york.form"),
              "--stationery-new-york-laser", os.path.join(forms, "new-york-laser.form"),
              "--stationery-new-york-state", os.path.join(forms, "new-york-state.form")]


def fresh_office():
    subprocess.run([data_tool, "demo", "--force", office], check=True, stdout=subprocess.DEVNULL)
    for left in (printer, os.path.join(office, "RENEWALS.DB")):
        if os.path.exists(left):
            os.remove(left)


def session(answers, *options, status=0):
    done = subprocess.run([renewals, "--printer", printer, "--phone", "(212) 555-0100", "--menu-program", "",
                           "--config", "/dev/null", *options, office],
                          input=(answers + "E\n").encode("cp437"), capture_output=True)
    err = done.stderr.decode("cp437")
    if done.returncode != status:
        fail(f"status {done.returncode}, expected {status}: {err.strip()}")
    return err


def history():
    command = [data_tool, "history", office, "--format", "json"]
    return json.loads(subprocess.run(command, check=True, capture_output=True).stdout)


def text_of(pdf):
    check = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
    if check.returncode != 0:
        fail(f"qpdf finds {pdf} damaged: {check.stdout}")
    return subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True, text=True).stdout


def read(path):
    with open(path, "rb") as f:
        return f.read()


def picture(pdf):
    """The first sheet at 20 dpi in gray: (width, height, pixels)."""
    out = subprocess.run(["pdftoppm", "-gray", "-r", "20", "-f", "1", "-l", "1", pdf], check=True,
                         capture_output=True).stdout
    match = re.match(rb"P5\s+(\d+)\s+(\d+)\s+255\s", out)
    width, height = int(match.group(1)), int(match.group(2))
    return width, height, out[match.end():match.end() + width * height]


def differs(a, b):
    """Why picture a is not picture b, or None: the sizes, or more than 8 pixels whose gray
    differs by more than a third of the scale (a label, a line or an amount of a few
    characters moved or lost changes dozens; a renderer's antialiasing, a few levels)."""
    if a[:2] != b[:2]:
        return f"size {a[:2]} against {b[:2]}"
    far = sum(1 for x, y in zip(a[2], b[2]) if abs(x - y) > 85)
    return f"{far} pixels differ" if far > 8 else None


def pgm(p):
    return b"P5\n%d %d\n255\n" % (p[0], p[1]) + p[2]


# Every mode on its stationery: the PDFs' text, the printer's bytes.
LABELS = {
    "mode1_regular": ["RENEWAL TERMS OFFERED", "CURRENT RENT", "NEW MONTHLY RENT", "SECURITY HELD NOW",
                      "ADDITIONAL SECURITY DUE", "RENEWAL LEASE BEGINS", "1-YEAR LEASE ENDS", "TENANT'S SIGNATURE"],
    "mode1_laser": ["RENEWAL LEASE FORM", "CURRENT RENT", "NEW MONTHLY RENT", "SECURITY HELD NOW",
                    "RENEWAL LEASE BEGINS", "2-YEAR LEASE ENDS"],
    "mode6": ["RENEWAL LEASE FORM", "YOUR PRESENT LEASE EXPIRES ON", "CURRENT RENT", "NEW RENT",
              "ADDITIONAL SECURITY", "THE RENEWAL LEASE BEGINS ON", "LAWFUL PROVISIONS ATTACHED"],
}
RUNS = {"mode1_regular": (MODE1_REGULAR, "M1"), "mode1_laser": (MODE1_LASER, "M1"), "mode6": (MODE6, "M6")}
looks = {}
for name, (answers, mark) in RUNS.items():
    fresh_office()
    session(answers)
    plain_bytes = read(printer)
    fresh_office()
    folder = os.path.join(work, name)
    os.mkdir(folder)
    preview = os.path.join(work, name + ".pdf")
    session(answers, "--pdf-dir", folder, "--preview", preview, *DEMO_FORMS)
    if read(printer) != plain_bytes:
        fail(f"{name}: the printer's bytes differ with the stationery")
    whole = text_of(preview)
    for label in LABELS[name]:
        if label not in whole:
            fail(f"{name}: the preview lacks the label {label!r}")
    rows = [r for r in history() if r["outcome"] != "passed"]
    if not rows:
        fail(f"{name}: nothing printed")
    for row in rows:
        pdf = os.path.join(folder, row["pdf_file"])
        if not row["pdf_file"].endswith(f"-{mark}.pdf"):
            fail(f"{name}: {row['pdf_file']} is not marked {mark}")
        if os.path.getsize(pdf) > 100 * 1024:
            fail(f"{name}: {row['pdf_file']} is {os.path.getsize(pdf)} bytes")
        text = text_of(pdf)
        for wanted in [row["tenant_name"]] + LABELS[name] + [f"{row[c]:,.2f}" for c in ("rent_1yr", "rent_2yr")
                                                              if row.get(c)]:
            if wanted not in text:
                fail(f"{name}: {row['pdf_file']} lacks {wanted!r}")
    looks[name] = os.path.join(folder, "001-010-GARCIA_MARIA-%s.pdf" % mark)

# The look, as a picture against the reference kept in the tests.
for name in ("mode1_regular", "mode6"):
    reference_file = os.path.join(kept, f"look-{name}.pgm")
    seen = picture(looks[name])
    if write_references:
        with open(reference_file, "wb") as f:
            f.write(pgm(seen))
    data = read(reference_file)
    match = re.match(rb"P5\s+(\d+)\s+(\d+)\s+255\s", data)
    reference = (int(match.group(1)), int(match.group(2)), data[match.end():])
    why = differs(seen, reference)
    if why:
        with open(os.path.join(work, f"seen-{name}.pgm"), "wb") as f:
            f.write(pgm(seen))
        fail(f"{name}: GARCIA's sheet is not the reference picture ({why}; seen-{name}.pgm in {work})")
# The comparison tells a lost form and fill-ins moved a column (0.1 inch) against the form.
fresh_office()
lost = os.path.join(work, "lost")
os.mkdir(lost)
session(MODE1_REGULAR, "--pdf-dir", lost)
if not differs(picture(os.path.join(lost, "001-010-GARCIA_MARIA-M1.pdf")), picture(looks["mode1_regular"])):
    fail("a sheet without its form is taken for the reference")
moved_form = os.path.join(work, "moved.form")
with open(moved_form, "w") as f:
    for line in open(os.path.join(forms, "new-york-state.form")):
        words = line.split(" ")
        if words[0] in ("text", "right", "center", "line", "box"):
            words[1] = "%.3f" % (float(words[1]) + 0.1)
            if words[0] == "line":
                words[3] = "%.3f" % (float(words[3]) + 0.1)
        f.write(" ".join(words))
fresh_office()
moved = os.path.join(work, "moved")
os.mkdir(moved)
session(MODE6, "--pdf-dir", moved, "--stationery-new-york-state", moved_form)
if not differs(picture(os.path.join(moved, "001-010-GARCIA_MARIA-M6.pdf")), picture(looks["mode6"])):
    fail("fill-ins moved a column against the form are taken for the reference")

# One session of two runs: the preview's sheets each on its own run's paper; mode 1's
# alignment pattern, before the scan, on plain paper.
fresh_office()
both = os.path.join(work, "both.pdf")
# "N" to the alignment question prints the pattern once more.
with_pattern = MODE1_REGULAR[:-2] + "N\nY\n"
session(with_pattern + MODE5, "--preview", both, *DEMO_FORMS)
info = subprocess.run(["pdfinfo", both], check=True, capture_output=True, text=True).stdout
sheets = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
on_form = []
for page in range(1, sheets + 1):
    words = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-layout", both, "-"], check=True,
                           capture_output=True, text=True).stdout
    on_form.append("RENEWAL TERMS OFFERED" in words)
# The alignment pattern, 16 forms of mode 1, then mode 5's 6 tenants of 3 copies each.
if on_form != [False] + [True] * 16 + [False] * 18:
    fail(f"the sheets of a mode-1 and a mode-5 run on the form: {on_form}")

# A mode-5 run leaves the mode-1 file; a later mode-1 run replaces it.
fresh_office()
letters = os.path.join(work, "letters")
os.mkdir(letters)
session(MODE1_REGULAR, "--pdf-dir", letters, *DEMO_FORMS)
mode1_file = os.path.join(letters, "001-018-MARTINEZ_LUIS-M1.pdf")
first = read(mode1_file) if os.path.exists(mode1_file) else b""
if not first:
    fail("no mode-1 file for MARTINEZ")
session(MODE5, "--pdf-dir", letters, *DEMO_FORMS)
if not os.path.exists(os.path.join(letters, "001-018-MARTINEZ_LUIS-M5.pdf")):
    fail(f"no mode-5 file for MARTINEZ: {sorted(os.listdir(letters))}")
if not os.path.exists(mode1_file) or read(mode1_file) != first:
    fail("the mode-5 run replaced or changed the mode-1 file")
session(MODE1_REGULAR, "--pdf-dir", letters, *DEMO_FORMS)
if read(mode1_file) == first or b"run 3" not in subprocess.run(["pdfinfo", mode1_file], capture_output=True).stdout:
    fail("a later mode-1 run did not replace the mode-1 file")
runs = history()
if {r["pdf_file"] for r in runs if r["account"] == 18 and r["building"] == 1} != {
        "001-018-MARTINEZ_LUIS-M1.pdf", "001-018-MARTINEZ_LUIS-M5.pdf"}:
    fail(f"the history's file names for MARTINEZ: {[r['pdf_file'] for r in runs if r['account'] == 18]}")

# Without a setting: the PDFs of the program before the stationery, byte for byte.
fresh_office()
plain = os.path.join(work, "plain")
os.mkdir(plain)
session(MODE1_REGULAR, "--pdf-dir", plain, "--preview", os.path.join(work, "plain.pdf"))
for made, before in ((os.path.join(work, "plain.pdf"), "plain-mode1-preview.pdf"),
                     (os.path.join(plain, "001-010-GARCIA_MARIA-M1.pdf"), "plain-mode1-001-010.pdf")):
    if read(made) != read(os.path.join(kept, before)):
        fail(f"without stationery {os.path.basename(made)} is not {before} byte for byte")
fresh_office()
plain6 = os.path.join(work, "plain6")
os.mkdir(plain6)
session(MODE1_REGULAR + MODE6, "--pdf-dir", plain6)
if read(os.path.join(plain6, "001-010-GARCIA_MARIA-M6.pdf")) != read(os.path.join(kept, "plain-mode6-001-010.pdf")):
    fail("without stationery the mode-6 file is not plain-mode6-001-010.pdf byte for byte")

# A wrong stationery file: one line naming the file and its line, status 2, nothing printed.
bad_form = os.path.join(work, "bad.form")
with open(bad_form, "w") as f:
    f.write("font helvetica 8\ntext 1 1 RENT\nbox 1 1 2\n")
not_png = os.path.join(work, "scan.png")
with open(not_png, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + b"\0" * 40)
for option, path, words in (("--stationery-new-york", bad_form, f"{bad_form}:3: the height missing"),
                            ("--stationery-new-york-state", os.path.join(work, "none.form"),
                             "No such file or directory"),
                            ("--stationery-new-york-laser", not_png, "scan.png")):
    fresh_office()
    err = session(MODE1_REGULAR, option, path, status=2)
    lines_said = err.strip().split("\n")
    if len(lines_said) != 1 or not lines_said[0].startswith("renewals: " + option[2:] + ": ") or words not in err:
        fail(f"{option} {path}: {err!r}")
    if os.path.exists(printer):
        fail(f"{option} {path}: something was printed")
config = os.path.join(work, "renewals.conf")
with open(config, "w") as f:
    f.write(f'stationery-new-york = "{bad_form}"\n')
os.chmod(config, 0o600)
done = subprocess.run([renewals, "--config", config, "--menu-program", "", office], input=b"E\n",
                      capture_output=True)
if done.returncode != 2 or f"{bad_form}:3:" not in done.stderr.decode():
    fail(f"the setting stationery-new-york with a wrong form: {done.returncode} {done.stderr!r}")

if not failures:
    shutil.rmtree(work)
sys.exit(1 if failures else 0)
