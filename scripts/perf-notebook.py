#!/usr/bin/env python3
"""Times the real program on a synthetic notebook.

Makes a notebook of N nodes (10 top-level nodes, branches 4 to 6 levels deep,
captions "Note <k>", 2 KB notes with CR LF line ends) with the benchmark
helper quillet_make_notebook, copies the built `quillet` and Quillet.hlp into
it, and starts it offscreen several times. Each run reports:

  first note   from the launch to the line "first note shown after N ms" that
               the program prints with QUILLET_REPORT_STARTUP set (measured
               here, so process creation counts too; the program's own figure,
               from the kernel's start time, is shown beside it)
  exit         from SIGTERM to the end of the process: the note, the tree file
               (fsync) and the options are written back, the window torn down
  peak RSS     "Maximum resident set size" of /usr/bin/time -v

and the medians over the runs at the end.

  scripts/perf-notebook.py [--build DIR] [--nodes N] [--runs R] [--keep DIR]
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def child_of(pid):
    """The one child process of pid (time -v runs the program as its child)."""
    for _ in range(2000):
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                kids = f.read().split()
            if kids:
                return int(kids[0])
        except FileNotFoundError:
            return None
        time.sleep(0.001)
    return None


def one_run(folder, timeout):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUILLET_REPORT_STARTUP="1")
    stats = os.path.join(folder, "time-v.txt")
    start = time.monotonic()
    proc = subprocess.Popen(["/usr/bin/time", "-v", "-o", stats, os.path.join(folder, "quillet")],
                            env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    own = None
    while True:
        line = proc.stderr.readline()
        if not line:
            proc.wait()
            raise RuntimeError("the program ended before it showed a note")
        m = re.match(r"first note shown after (-?\d+) ms", line)
        if m:
            shown = time.monotonic() - start
            own = int(m.group(1))
            break
        if time.monotonic() - start > timeout:
            proc.kill()
            raise RuntimeError("no note shown within %s s" % timeout)
    # Let the window settle (the event loop idle) before asking it to end.
    time.sleep(0.5)
    app = child_of(proc.pid)
    if app is None:
        raise RuntimeError("program process not found")
    t0 = time.monotonic()
    os.kill(app, signal.SIGTERM)
    rest = proc.stderr.read()
    proc.wait()
    ended = time.monotonic() - t0
    with open(stats) as f:
        text = f.read()
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    status = re.search(r"Exit status: (\d+)", text)
    if status is None or status.group(1) != "0":
        raise RuntimeError("unclean exit:\n" + text + rest)
    return shown, own, ended, rss


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"), help="build folder (with bench on)")
    ap.add_argument("--nodes", type=int, default=100000)
    ap.add_argument("--note-bytes", type=int, default=2048)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--keep", help="make the notebook in this folder and keep it")
    args = ap.parse_args()

    build = os.path.abspath(args.build)
    exe = os.path.join(build, "quillet")
    maker = os.path.join(build, "bench", "quillet_make_notebook")
    for path in (exe, maker):
        if not os.path.exists(path):
            sys.exit(f"{path} is missing: configure with -DQUILLET_BENCHMARKS=ON and build")

    folder = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="quillet-perf-")
    os.makedirs(folder, exist_ok=True)
    try:
        subprocess.run([maker, folder, str(args.nodes), str(args.note_bytes)], check=True)
        shutil.copy2(exe, folder)
        shutil.copy2(os.path.join(build, "Quillet.hlp"), folder)
        with open("/proc/loadavg") as f:
            load = f.read().split()[:3]
        print(f"{args.nodes} nodes, {args.runs} runs, load average {' '.join(load)}")
        rows = []
        for i in range(args.runs):
            shown, own, ended, rss = one_run(folder, timeout=60)
            rows.append((shown, ended, rss))
            print(f"  run {i + 1}: first note {shown * 1000:7.1f} ms (program says {own} ms)"
                  f"   exit {ended * 1000:7.1f} ms   peak RSS {rss / 1024:6.1f} MB")
        print(f"median: first note {statistics.median(r[0] for r in rows) * 1000:7.1f} ms"
              f"   exit {statistics.median(r[1] for r in rows) * 1000:7.1f} ms"
              f"   peak RSS {statistics.median(r[2] for r in rows) / 1024:6.1f} MB")
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
