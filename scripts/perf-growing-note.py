#!/usr/bin/env python3
"""The CPU the real program spends on a note another program keeps appending to.

Makes a notebook of one note of about 20 MB with the benchmark helper
quillet_make_notebook, starts the built program on it offscreen, and once the
note is shown appends a line to its file five times a second, 100 times. It
prints the CPU time (user + system, from /proc) the program used over that
time, then ends it with SIGTERM and checks the file still ends with the last
line appended (the note, unedited, is never written back).

  scripts/perf-growing-note.py [--build DIR] [--mb 20] [--appends 100]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--mb", type=int, default=20)
    ap.add_argument("--appends", type=int, default=100)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="quillet-growing-")
    try:
        nb = os.path.join(work, "notebook")
        subprocess.run([os.path.join(args.build, "bench", "quillet_make_notebook"), nb, "1",
                        str(args.mb * 1000000)], check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(args.build, "quillet"), nb)
        note = os.path.join(nb, "Text Files", "Note 1.txt")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUILLET_REPORT_STARTUP="1",
                   XDG_DATA_HOME=os.path.join(work, "data"), XDG_STATE_HOME=os.path.join(work, "state"))
        p = subprocess.Popen([os.path.join(nb, "quillet")], env=env, stderr=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, text=True)
        while True:
            line = p.stderr.readline()
            if not line:
                sys.exit("the program ended before it showed the note")
            if line.startswith("first note shown"):
                break
        time.sleep(3)

        def cpu():
            fields = open("/proc/%d/stat" % p.pid).read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

        before, start = cpu(), time.monotonic()
        for k in range(args.appends):
            with open(note, "ab") as f:
                f.write(b"appended line %d\r\n" % k)
            time.sleep(0.2)
        time.sleep(1.5)
        used, took = cpu() - before, time.monotonic() - start
        p.send_signal(signal.SIGTERM)
        p.wait()
        kept = open(note, "rb").read().endswith(b"appended line %d\r\n" % (args.appends - 1))
        print("%d MB note, %d appends: %.2f s CPU in %.1f s; the file %s" % (
            args.mb, args.appends, used, took, "kept every line" if kept else "LOST LINES"))
        return 0 if kept and p.returncode == 0 else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
