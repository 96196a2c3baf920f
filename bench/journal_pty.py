#!/usr/bin/env python3
"""The journal seen from outside, in an 80 x 25 pseudo-terminal.

bytes BEFORE AFTER FILE: types the same keys one at a time into each program
(each key once the screen is quiet) and compares every byte they send to the
terminal. syscalls AFTER FILE: types 100 keys 50 ms apart under strace and
counts the journal's writes and syncs, with the delays between the syncs and
from the last key to the sync after it.
"""
import os, pty, re, select, shutil, subprocess, sys, tempfile, time

KEYS = ["\x1b[2~"] + list("journal") + ["\r", "\x1b[B"] + list("more text") + ["\x1bu", "\x1by", "\x19"]


def run(argv, keys, env, gap=0.05, quiet=0.03):
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(argv[0], argv, env)
    import fcntl, struct, termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    out = bytearray()
    times = []

    def drain(seconds):
        end = time.time() + seconds
        last = time.time()
        while time.time() < end:
            r, _, _ = select.select([fd], [], [], 0.01)
            if r:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    return
                if not data:
                    return
                out.extend(data)
                last = time.time()
            elif time.time() - last > quiet:
                return

    drain(2.0)
    for k in keys:
        time.sleep(gap)
        times.append(time.time())
        os.write(fd, k.encode("latin-1"))
        drain(1.0)
    time.sleep(1.5)  # the sync after the last key comes within a second
    drain(0.5)
    os.write(fd, b"\x0bq")  # ^KQ, and N to the question
    drain(0.5)
    os.write(fd, b"n")
    drain(0.5)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    return bytes(out), times


def env_with(state):
    env = dict(os.environ, TERM="xterm-256color", XDG_STATE_HOME=state)
    return env


def main():
    mode = sys.argv[1]
    work = tempfile.mkdtemp()
    try:
        if mode == "bytes":
            before, after, text = sys.argv[2:5]
            outs = []
            for program in (before, after):
                name = os.path.join(work, "t.txt")
                shutil.copy(text, name)
                out, _ = run([program, name], KEYS, env_with(os.path.join(work, "state")))
                outs.append(out)
            same = outs[0] == outs[1]
            if not same and os.environ.get("SHOW"):
                for i, (a, b) in enumerate(zip(outs[0], outs[1])):
                    if a != b:
                        print(repr(outs[0][i - 40:i + 80]))
                        print(repr(outs[1][i - 40:i + 80]))
                        break
            print(f"bytes to the terminal: before {len(outs[0])}, after {len(outs[1])}: {'the same' if same else 'DIFFER'}")
            return 0 if same else 1
        after, text = sys.argv[2:4]
        name = os.path.join(work, "t.txt")
        shutil.copy(text, name)
        log = os.path.join(work, "strace.log")
        keys = ["\x1b[2~"] + ["x"] * 99
        _, times = run(["strace", "-f", "-ttt", "-e", "trace=pwrite64,fdatasync", "-o", log, after, name], keys,
                       env_with(os.path.join(work, "state")), gap=0.05)
        writes, syncs = [], []
        for line in open(log):
            m = re.match(r"\d+\s+([\d.]+) (pwrite64|fdatasync)\((\d+)", line)
            if m:
                (writes if m.group(2) == "pwrite64" else syncs).append(float(m.group(1)))
        gaps = [b - a for a, b in zip(syncs, syncs[1:])]
        print(f"{len(keys)} keys 50 ms apart: {len(writes)} journal writes (the head and one a step), "
              f"{len(syncs)} syncs")
        if gaps:
            print(f"between syncs: {min(gaps) * 1e3:.0f} to {max(gaps) * 1e3:.0f} ms")
        after_last = [s - times[-1] for s in syncs if s > times[-1]]
        if after_last:
            print(f"sync after the last key: {after_last[0] * 1e3:.0f} ms after it")
        return 0
    finally:
        shutil.rmtree(work)


sys.exit(main())
