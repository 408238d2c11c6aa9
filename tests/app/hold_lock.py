#!/usr/bin/env python3
"""Holds an open file description lock on a whole file, as another program of the office
would, until the file named by --release appears. Usage: hold_lock.py FILE read|write RELEASE"""
import fcntl
import os
import struct
import sys
import time

path, kind, release = sys.argv[1], sys.argv[2], sys.argv[3]
fd = os.open(path, os.O_RDWR)
lock_type = fcntl.F_WRLCK if kind == "write" else fcntl.F_RDLCK
# struct flock: l_type, l_whence, l_start, l_len, l_pid
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi", lock_type, 0, 0, 0, 0))
print("locked", flush=True)
deadline = time.time() + 60
while not os.path.exists(release) and time.time() < deadline:
    time.sleep(0.05)
os.close(fd)
