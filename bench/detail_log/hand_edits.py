#!/usr/bin/env python3
"""An operator who edits the day's detail file by hand while the program records.

    hand_edits.py FOLDER SECONDS [SETTLE] [SEED]

For SECONDS it waits a random 0.5 to 2.5 s, then opens the day file in FOLDER, marks its
oldest row (the line above the last run's closing tildes) with " [edit N]" and saves it
as an editor does, through a file of its own renamed over the day file. After SETTLE more
seconds (the day file may lag the newest rows, and a rewrite under way ends) it reads the
file once more and prints how many of the saved edits are gone.
"""

import glob
import os
import random
import sys
import time

CRLF = b"\r\n"
HEADER_LINES = 6


def day_file(folder):
    names = sorted(glob.glob(os.path.join(folder, "Детализация_*.txt")))
    return names[-1] if names else None


def edit_once(path, number, spare):
    with open(path, "rb") as f:
        lines = f.read().split(CRLF)
    # header, at least one row, the closing tildes, and the empty piece after the last CRLF
    if len(lines) < HEADER_LINES + 3 or not lines[-2].startswith(b"~"):
        return False
    lines[-3] += b" [edit %d]" % number
    with open(spare, "wb") as f:
        f.write(CRLF.join(lines))
    os.replace(spare, path)
    return True


def main():
    folder = sys.argv[1]
    seconds = float(sys.argv[2])
    settle = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 19)
    spare = os.path.join(folder, "..", "hand-edit.tmp")
    saved = []
    end = time.monotonic() + seconds
    while True:
        time.sleep(rng.uniform(0.5, 2.5))
        if time.monotonic() >= end:
            break
        path = day_file(folder)
        number = len(saved) + 1
        if path and edit_once(path, number, spare):
            saved.append(number)
    time.sleep(settle)
    path = day_file(folder)
    text = b""
    if path:
        with open(path, "rb") as f:
            text = f.read()
    lost = [n for n in saved if (b" [edit %d]" % n) not in text]
    share = 100.0 * len(lost) / len(saved) if saved else 0.0
    print("  edits saved by hand: %d, lost: %d (%.0f%%)" % (len(saved), len(lost), share))


if __name__ == "__main__":
    main()
