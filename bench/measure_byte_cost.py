#!/usr/bin/env python3
"""What a byte the door sends costs: instructions per byte, and the paced board's time beside
its floor, both with a caller in C.

    bench/measure_byte_cost.py [BUILD_DIR] [--posts N (default 3000)] [--runs N (default 5)]
                               [--no-instructions]

The door runs in a scratch copy of examples/ with a board of N posts and its caller on a
loopback socket; the caller (build/caller_peer) presses a key at every pause up to the post
question. Instructions are counted by callgrind over the door's whole process (start-up, the
post file and the end included) and divided by the bytes the caller was shown; the floor is the
C replay peer sending the same pages in 4 KiB writes, counted the same way. The shares below
are the inclusive counts of the output path's steps. The time is the best of N runs of the door
and of its floor in turn, with everything on one processor and then unpinned.
"""
import os, re, shutil, signal, socket, subprocess, sys, tempfile, time

import figure_rows

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The output path's steps whose inclusive counts are shown per byte: ComSendString holds each
# byte's ComSendChar, which is inlined into it.
STEPS = ("ComSendString", "AnsiPutText", "host::HostLine::Transmit")


class Options:
    def __init__(self, argv):
        self.build = os.path.join(ROOT, "build")
        self.posts, self.runs, self.instructions = 3000, 5, True
        args = iter(argv)
        for arg in args:
            if arg == "--posts":
                self.posts = int(next(args))
            elif arg == "--runs":
                self.runs = int(next(args))
            elif arg == "--no-instructions":
                self.instructions = False
            else:
                self.build = os.path.abspath(arg)

    def binary(self, name):
        return os.path.join(self.build, name)


def post_file(posts):
    return b"".join(b"Poster %d\r\nThe first line of post %d, about the board.\r\n"
                    b"And its second line.\r\n" % (n, n) for n in range(1, posts + 1))


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def pinned(command, cpu):
    return command if cpu is None else ["taskset", "-c", str(cpu)] + command


def connected(port, seconds=10):
    """A connection to the door's listen: line, once it listens."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port))
        except ConnectionRefusedError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.005)


def caller(options, port, cpu, pages=None):
    """The C caller through the board: (seconds, bytes shown)."""
    with connected(port) as sock:
        command = [options.binary("caller_peer"), "board", str(sock.fileno())]
        out = subprocess.run(pinned(command + ([pages] if pages else []), cpu),
                             pass_fds=(sock.fileno(),), capture_output=True, check=True,
                             text=True).stdout
    nanoseconds, shown = out.split()
    return int(nanoseconds) / 1e9, int(shown)


class Board:
    """The door in a scratch directory with the board's posts, listening on a free port."""

    def __init__(self, options, cpu=None, wrapper=()):
        self.work = tempfile.mkdtemp(prefix="scrivlet-byte-cost-")
        for name in ("door.cfg", "svcfg.cfg", "DOOR.SYS"):
            shutil.copy(os.path.join(ROOT, "examples", name), self.work)
        with open(os.path.join(self.work, "scriv.dat"), "wb") as file:
            file.write(post_file(options.posts))
        self.port = free_port()
        env = dict(os.environ, SCRIVLET_COM1=f"listen:{self.port}",
                   SCRIVLET_RUN_DIR=os.path.join(self.work, "run"))
        command = list(wrapper) + [options.binary("scrivlet"), "door.cfg"]
        self.process = subprocess.Popen(pinned(command, cpu), cwd=self.work, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def end(self):
        """The caller has gone: the door ends on the lost carrier, or is told to."""
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def door_run(options, cpu, pages=None):
    board = Board(options, cpu)
    try:
        return caller(options, board.port, cpu, pages)
    finally:
        board.end()


def floor_run(options, pages, cpu, wrapper=()):
    peer = subprocess.Popen(pinned(list(wrapper) + [options.binary("replay_peer"), pages], cpu),
                            stdout=subprocess.PIPE)
    port = int(peer.stdout.readline())
    try:
        return caller(options, port, cpu)
    finally:
        peer.wait()


# ----------------------------------------------------------------------------- instructions

def callgrind(out):
    return ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", "--quiet"]


def total_instructions(profile):
    with open(profile) as file:
        for line in file:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise RuntimeError(f"no total in {profile}")


def inclusive_instructions(profile, names):
    """The inclusive count of each function named (the largest of the lines that name it: the
    annotation repeats a function for each file its code comes from)."""
    report = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", profile],
                            capture_output=True, check=True, text=True).stdout
    counts = dict.fromkeys(names, 0)
    for line in report.splitlines():
        match = re.match(r"\s*([\d,]+)\s+\([^)]*\)\s+\S*?:(\S[^(]*)\(", line)
        if match and match.group(2) in counts:
            count = int(match.group(1).replace(",", ""))
            counts[match.group(2)] = max(counts[match.group(2)], count)
    return counts


def instructions(options, scratch, pages):
    door_profile = os.path.join(scratch, "door.callgrind")
    board = Board(options, wrapper=callgrind(door_profile))
    try:
        _, shown = caller(options, board.port, None)
    finally:
        board.end()
    floor_profile = os.path.join(scratch, "floor.callgrind")
    _, floor_shown = floor_run(options, pages, None, wrapper=callgrind(floor_profile))
    door = total_instructions(door_profile) / shown
    floor = total_instructions(floor_profile) / floor_shown
    print(f"instructions per byte sent, {options.posts}-post paced board: door {door:.1f}, "
          f"floor {floor:.1f} (replay peer, 4 KiB writes)", flush=True)
    steps = inclusive_instructions(door_profile, STEPS)
    parts = ", ".join(f"{name} {count / shown:.1f}" for name, count in steps.items())
    print("  of which, per byte: " + parts, flush=True)
    figure_rows.add(f"instructions per byte sent, {options.posts}-post paced board (callgrind)",
                    f"{door:.1f} (of which {parts})", f"{floor:.1f} (replay peer, 4 KiB writes)",
                    "n/a (asked at most 150)")


# ----------------------------------------------------------------------------- time

def best_in_turn(options, pages, cpu):
    door_times, floor_times = [], []
    for _ in range(options.runs):
        door_times.append(door_run(options, cpu)[0])
        floor_times.append(floor_run(options, pages, cpu)[0])
    return min(door_times), min(floor_times)


def times(options, pages):
    one = sorted(os.sched_getaffinity(0))[-1]
    for cpu, where in ((one, "one processor"), (None, f"{len(os.sched_getaffinity(0))} processors")):
        door, floor = best_in_turn(options, pages, cpu)
        print(f"{options.posts}-post board, a key at every pause, C caller, {where}: "
              f"door {door * 1000:.1f} ms, floor {floor * 1000:.1f} ms (replay over loopback), "
              f"ratio {door / floor:.2f}x", flush=True)
        figure_rows.add(f"{options.posts}-post board, a key at every pause, C caller, {where}",
                        f"{door * 1000:.1f} ms (fastest of {options.runs})",
                        f"{floor * 1000:.1f} ms (replay over loopback)", f"{door / floor:.2f}x")


def main():
    options = Options(sys.argv[1:])
    scratch = tempfile.mkdtemp(prefix="scrivlet-byte-cost-")
    try:
        pages = os.path.join(scratch, "pages")
        door_run(options, None, pages)  # what the floor replays
        if options.instructions:
            instructions(options, scratch, pages)
        times(options, pages)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
