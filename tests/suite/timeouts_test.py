#!/usr/bin/env python3
"""Every test of the suite has a timeout of its own, so that a test that hangs ends at its
timeout instead of CTest's default of 1,500 seconds: the GoogleTest cases that CTest runs one
by one, the shell tests and the corpus replays. A timeout beyond the suite's longest allowed
one is refused too (a mistyped number hides a hang as well as none does).

Usage: timeouts_test.py CTEST BUILD-DIR LONGEST"""
import json
import subprocess
import sys

ctest, build_dir, longest = sys.argv[1], sys.argv[2], float(sys.argv[3])
listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build_dir, check=True, capture_output=True, text=True)
tests = json.loads(listing.stdout)["tests"]
if len(tests) < 2:
    sys.exit(f"only {len(tests)} tests listed: the suite is not built")
faults = []
for test in tests:
    timeout = next((p["value"] for p in test.get("properties", []) if p["name"] == "TIMEOUT"), None)
    if timeout is None or float(timeout) <= 0:
        faults.append(f"{test['name']}: no timeout")
    elif float(timeout) > longest:
        faults.append(f"{test['name']}: a timeout of {timeout} s, beyond {longest:g} s")
for fault in faults:
    print(fault)
if faults:
    sys.exit(f"{len(faults)} of {len(tests)} tests without a sensible timeout")
print(f"every one of the {len(tests)} tests has a timeout")
