#!/usr/bin/env python3
"""The history's rows of a killed mode-3 update against what the run left behind.

Usage: kill_rows.py BASE OFFICE PRINTER_OUTPUT HISTORY_CSV BOUND COUNTED

BASE is the office before the run, OFFICE the office as the kill left it (before the undo),
PRINTER_OUTPUT the printer's file, HISTORY_CSV `renewals-data history --run N --format csv`,
COUNTED the office as the same run left it when nothing killed it (a tenant it rewrote with
the same bytes, an unchanged rent written back, leaves no changed record).
Checks, printing one line per fault and exiting 1 when there is one:
- the tenants the history holds as printed or rewritten are at most the letters whole in the
  printer output (a letter ends in a form feed), and at least those less BOUND;
- every tenant held as rewritten has a record that changed, or is one the whole run writes
  back unchanged;
- the records that changed and are not held as rewritten are at most BOUND (their images are
  committed before they are written: the undo restores them, which the caller checks).
"""
import csv
import glob
import os
import sys

base, office, printed_file, history_csv, bound, counted = sys.argv[1:7]
bound = int(bound)
faults = []

with open(printed_file, "rb") as f:
    letters = f.read().count(b"\f") if os.path.exists(printed_file) else 0

rows = list(csv.DictReader(open(history_csv, newline="", encoding="utf-8")))
held = [r for r in rows if r["outcome"] in ("printed", "rewritten")]
rewritten = {(int(r["building"]), int(r["account"])) for r in rows if r["outcome"] == "rewritten"}

def changed_records(before_office, after_office):
    changed = set()
    for path in glob.glob(os.path.join(before_office, "A-APT.*")):
        name = os.path.basename(path)
        suffix = name.split(".", 1)[1]
        if not suffix.isdigit():
            continue
        before = open(path, "rb").read()
        after = open(os.path.join(after_office, name), "rb").read()
        for at in range(0, max(len(before), len(after)), 256):
            if before[at:at + 256] != after[at:at + 256]:
                changed.add((int(suffix), at // 256 + 1))
    return changed


changed = changed_records(base, office)
unchanged_by_the_run = {
    (b, a) for b, a in rewritten if os.path.exists(os.path.join(counted, f"A-APT.{b}"))
} - changed_records(base, counted)

if len(held) > letters:
    faults.append(f"{len(held)} tenants held as printed, {letters} letters whole in the printer output")
if letters - len(held) > bound:
    faults.append(f"{letters - len(held)} letters whole in the printer output not in the history (bound {bound})")
for tenant in sorted(rewritten - changed - unchanged_by_the_run):
    faults.append(f"{tenant[0]}-{tenant[1]} held as rewritten, its record unchanged")
if len(changed - rewritten) > bound:
    faults.append(f"{len(changed - rewritten)} records changed not held as rewritten (bound {bound})")
for fault in faults:
    print(fault)
print(f"{letters} letters, {len(held)} held, {len(changed)} records changed, {len(rewritten)} held as rewritten",
      file=sys.stderr)
sys.exit(1 if faults else 0)
