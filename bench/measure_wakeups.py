#!/usr/bin/env python3
"""How often the door wakes while its line is full, and while it waits at a prompt.

    bench/measure_wakeups.py [BUILD_DIR] [--seconds S (default 10)] [--idle S (default 62)]
                             [--quick]

A full line: the door sends a 3,000-post board, a key typed ahead for each pause, to a caller
who reads at a modem's pace (2400, 9600 and 115200 bit/s), on a pty (as boards run stdio doors)
and on a socket with small buffers. Wake-ups are the door's context switches (/proc, every task) over S
seconds; its `write` calls and those that failed are counted with `strace -c -f` over another S
seconds. Target: at most 2 wake-ups a second plus one per KiB that the line takes, and no failed
write.

Idle: the door at a pause with nothing to do, alone, with the sysop's screen (ncurses on a
pty) and with a console attached, all three at once over --idle seconds (at least 60: a minute
check falls in it). Target: at most one wake-up per 30 s.
"""
import fcntl, os, pty, signal, socket, struct, subprocess, sys, tempfile, termios, threading, time

import figure_rows

sys.dont_write_bytecode = True  # no cache files left beside the scripts
BENCH = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, BENCH)
from door_under_measure import read_until

ROOT = os.path.dirname(BENCH)
PAUSE = b"- Press any Key -"


class Options:
    def __init__(self, argv):
        self.build, self.seconds, self.idle = os.path.join(ROOT, "build"), 10.0, 62.0
        args = iter(argv)
        for arg in args:
            if arg == "--seconds":
                self.seconds = float(next(args))
            elif arg == "--idle":
                self.idle = float(next(args))
            elif arg == "--quick":
                self.seconds, self.idle = 1.0, 2.0
            else:
                self.build = os.path.abspath(arg)


def post_file(posts):
    return b"".join(b"Poster %d\r\nThe first line of post %d, about the board.\r\n"
                    b"And its second line.\r\n" % (n, n) for n in range(1, posts + 1))


class Door:
    """The door in a scratch copy of examples/, COM1 as given; its terminal, when given, is
    a pty whose other side this process drains."""

    def __init__(self, options, line, posts=3, pass_fds=(), terminal=False):
        self.work = tempfile.mkdtemp(prefix="scrivlet-wakeups-")
        for name in ("door.cfg", "svcfg.cfg", "DOOR.SYS"):
            with open(os.path.join(ROOT, "examples", name), "rb") as source, \
                    open(os.path.join(self.work, name), "wb") as copy:
                copy.write(source.read())
        with open(os.path.join(self.work, "scriv.dat"), "wb") as file:
            file.write(post_file(posts))
        env = dict(os.environ, SCRIVLET_COM1=line, SCRIVLET_RUN_DIR=os.path.join(self.work, "run"))
        streams = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self.terminal = None
        if terminal:
            self.terminal, side = pty.openpty()
            fcntl.ioctl(side, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
            env["TERM"] = "xterm"
            streams = dict(stdin=side, stdout=side, stderr=side, start_new_session=True)
            threading.Thread(target=self.drain_terminal, daemon=True).start()
        self.process = subprocess.Popen([os.path.join(options.build, "scrivlet"), "door.cfg"],
                                        cwd=self.work, env=env, pass_fds=pass_fds, **streams)
        if terminal:
            os.close(side)
        self.pid = self.process.pid

    def drain_terminal(self):
        try:
            while os.read(self.terminal, 65536):
                pass
        except OSError:
            pass

    def end(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        subprocess.run(["rm", "-rf", self.work])


def switches(pid):
    """The door's context switches so far, over all its tasks: each is a wake-up."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as file:
                total += sum(int(line.split()[1]) for line in file
                             if line.startswith(("voluntary_ctxt", "nonvoluntary_ctxt")))
        except FileNotFoundError:
            pass
    return total


def strace_writes(pid, seconds):
    """(write calls, failed write calls) of the running door over some seconds."""
    out = tempfile.mktemp(prefix="scrivlet-strace-")
    tracer = subprocess.Popen(["strace", "-f", "-c", "-o", out, "-p", str(pid)],
                              stderr=subprocess.DEVNULL)
    time.sleep(0.3)  # attached
    time.sleep(seconds)
    tracer.send_signal(signal.SIGINT)
    tracer.wait()
    calls = errors = 0
    with open(out) as file:
        for line in file:
            fields = line.split()
            if fields and fields[-1] == "write" and fields[0][0].isdigit():
                calls = int(fields[3])
                errors = int(fields[4]) if len(fields) == 6 else 0
    os.unlink(out)
    return calls, errors


class PacedReader:
    """The caller on fd, who has typed a key for every pause ahead and reads at
    bits_per_second (ten bits a byte) in steps of 10 ms, on a thread of its own."""

    def __init__(self, fd, bits_per_second, keys_ahead):
        self.fd, self.rate = fd, bits_per_second / 10
        self.taken, self.running = 0, True
        os.write(fd, b" " * keys_ahead)
        os.set_blocking(fd, False)
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        start = time.perf_counter()
        while self.running:
            time.sleep(0.01)
            due = int((time.perf_counter() - start) * self.rate) - self.taken
            while due > 0:
                try:
                    chunk = os.read(self.fd, min(due, 65536))
                except BlockingIOError:
                    break
                except OSError:
                    return
                if not chunk:
                    return
                self.taken += len(chunk)
                due -= len(chunk)

    def stop(self):
        self.running = False
        self.thread.join()


def pty_caller(options, posts):
    master, slave = pty.openpty()
    door = Door(options, os.ttyname(slave), posts)
    return door, master, [slave, master]


def socket_caller(options, posts):
    ours, theirs = socket.socketpair()
    # Small buffers, as a slow reader's socket fills: the line is full within a second.
    theirs.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 8192)
    ours.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8192)
    door = Door(options, f"fd:{theirs.fileno()}", posts, pass_fds=(theirs.fileno(),))
    theirs.close()
    return door, ours.fileno(), [ours]


def full_line(options, kind, make, bits_per_second):
    posts = 3000
    door, fd, keep = make(options, posts)
    reader = PacedReader(fd, bits_per_second, posts // 3 + 1)
    try:
        time.sleep(1.0)  # the line fills
        before, taken = switches(door.pid), reader.taken
        time.sleep(options.seconds)
        wakeups = (switches(door.pid) - before) / options.seconds
        kib = (reader.taken - taken) / 1024 / options.seconds
        writes, failed = strace_writes(door.pid, options.seconds)
        sending = door.process.poll() is None and reader.taken > taken
    finally:
        reader.stop()
        door.end()
        for each in keep:
            each.close() if hasattr(each, "close") else os.close(each)
    target = 2 + kib
    print(f"full line, {kind} at {bits_per_second} bit/s: {wakeups:.1f} wake-ups/s for "
          f"{kib:.2f} KiB/s taken (target at most {target:.1f}), {writes / options.seconds:.1f} "
          f"writes/s, {failed} failed in {options.seconds:g} s"
          + ("" if sending else " (the door was not sending throughout)"), flush=True)
    figure_rows.add(f"full line, {kind} at {bits_per_second} bit/s: wake-ups a second",
                    f"{wakeups:.1f} for {kib:.2f} KiB/s taken, {failed} writes failed",
                    f"asked at most {target:.1f} (2 + 1 per KiB), no write failing", "n/a")
    return wakeups <= target and failed == 0


class Console:
    """A console attached to the door's socket, reading all it is sent on a thread."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.connect(path)
        self.sock.sendall(b"H" + struct.pack(">H", 2) + bytes([1, 1]))
        threading.Thread(target=self.drain, daemon=True).start()

    def drain(self):
        try:
            while self.sock.recv(65536):
                pass
        except OSError:
            pass


def door_at_a_pause(options, terminal=False, console=False):
    port_probe = socket.socket()
    port_probe.bind(("127.0.0.1", 0))
    port = port_probe.getsockname()[1]
    port_probe.close()
    door = Door(options, f"listen:{port}", terminal=terminal)
    for _ in range(400):
        try:
            caller = socket.create_connection(("127.0.0.1", port))
            break
        except OSError:
            time.sleep(0.01)
    read_until(caller, PAUSE)
    attached = None
    if console:
        path = os.path.join(door.work, "run", "node1")
        for _ in range(400):
            if os.path.exists(path):
                break
            time.sleep(0.01)
        attached = Console(path)
    return door, caller, attached


def idle(options):
    doors = {"alone": door_at_a_pause(options),
             "with the sysop's screen": door_at_a_pause(options, terminal=True),
             "with a console attached": door_at_a_pause(options, console=True)}
    try:
        time.sleep(1.0)  # the screens drawn, the console greeted
        before = {name: switches(door.pid) for name, (door, _, _) in doors.items()}
        time.sleep(options.idle)
        met = True
        for name, (door, _, _) in doors.items():
            woken = switches(door.pid) - before[name]
            per = options.idle / woken if woken else float("inf")
            print(f"idle at a pause, {name}: {woken} wake-ups in {options.idle:g} s "
                  f"(one per {per:.1f} s; target one per 30 s or fewer)", flush=True)
            figure_rows.add(f"idle at a pause, {name}: wake-ups in {options.idle:g} s",
                            f"{woken} (one per {per:.1f} s)" if woken else "0",
                            "asked one per 30 s or fewer", "n/a")
            met = met and per >= 30
        return met
    finally:
        for door, caller, console in doors.values():
            door.end()
            caller.close()
            if console:
                console.sock.close()


def main():
    options = Options(sys.argv[1:])
    met = True
    for kind, make in (("pty", pty_caller), ("socket", socket_caller)):
        for rate in (2400, 9600, 115200):
            met = full_line(options, kind, make, rate) and met
    met = idle(options) and met
    print("targets met" if met else "targets missed")


if __name__ == "__main__":
    main()
