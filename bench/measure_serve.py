#!/usr/bin/env python3
"""The door server's figures: connect-to-first-byte of a served caller beside exec-to-first-byte
of one door, the memory and wake-ups of idle callers' doors and of the server, and callers one
after another through 32 nodes.

    bench/measure_serve.py [BUILD_DIR] [--idle-callers N (300)] [--sequence N (1000)]

The server and the doors run on a board of two posts in a scratch directory (board type RLOGIN),
on loopback, with a run directory of their own.
"""
import os, re, shutil, socket, statistics, subprocess, sys, tempfile, threading, time

import figure_rows

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QUESTION = b"Enter a Scrivlet? (Y/"
BUSY = b"All nodes are busy"


def handshake(name):
    return b"\0alias\0" + name.encode() + b"\0ansi/38400\0"


def board(scratch):
    """Two posts, so that every caller reaches the post question without a pause."""
    files = {"door.cfg": b"RLOGIN\r\n\r\nSam Sysop\r\nBench Board\r\n0\r\n",
             "svcfg.cfg": b"0\r\n9\r\n10\r\n12\r\n11\r\n20\r\n",
             "scriv.dat": b"Ada Lovelace\r\nFirst post.\r\nThe engine runs.\r\n"
                          b"Grace Hopper\r\nFound a moth.\r\nTaped it in the log.\r\n"}
    for name, content in files.items():
        with open(os.path.join(scratch, name), "wb") as f:
            f.write(content)


def environment(scratch):
    return dict(os.environ, SCRIVLET_RUN_DIR=os.path.join(scratch, "run"))


def read_until(sock, wanted, seen=b""):
    while wanted not in seen:
        got = sock.recv(65536)
        if not got:
            break
        seen += got
    return seen


def first_byte_after_answer(sock):
    """What the caller has got once the first byte after the NUL that answers the handshake
    is there."""
    seen = b""
    while len(seen) < 2:
        got = sock.recv(65536)
        if not got:
            raise RuntimeError("the door let the caller go: %r" % seen)
        seen += got
    return seen


class Server:
    def __init__(self, binary, scratch, options):
        self.process = subprocess.Popen(
            [binary, "--serve", "--listen", "127.0.0.1:0", *options, "door.cfg"], cwd=scratch,
            env=environment(scratch), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE)
        line = self.process.stderr.readline().decode()
        self.port = int(re.search(r"serving on 127\.0\.0\.1:(\d+)", line).group(1))
        self.log = []
        threading.Thread(target=self._keep_log, daemon=True).start()

    def _keep_log(self):
        for line in self.process.stderr:
            self.log.append(line.decode())

    def call(self, name):
        sock = socket.create_connection(("127.0.0.1", self.port))
        sock.sendall(handshake(name))
        return sock

    def doors(self):
        with open("/proc/%d/task/%d/children" % (self.process.pid, self.process.pid)) as f:
            return [int(pid) for pid in f.read().split()]

    def stop(self):
        self.process.terminate()
        self.process.wait(30)


def status_field(pid, field):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def proportional_set_kib(pid):
    """The door's share of the memory it maps: its own pages whole, shared ones split among the
    processes that map them (what each of many doors adds to the machine)."""
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    return 0


def switches(pid):
    return status_field(pid, "voluntary_ctxt_switches") + status_field(
        pid, "nonvoluntary_ctxt_switches")


def connect_to_first_byte(binary, scratch, trials):
    server = Server(binary, scratch, [])
    served = []
    for n in range(trials):
        start = time.perf_counter()
        sock = server.call("Caller %d" % n)
        seen = first_byte_after_answer(sock)
        served.append(time.perf_counter() - start)
        read_until(sock, QUESTION, seen)
        sock.sendall(b"n")
        read_until(sock, b"\xff" * 64)  # to the door's end
        sock.close()
    server.stop()
    alone = []
    for n in range(trials):
        door_end, caller = socket.socketpair()
        caller.sendall(handshake("Caller %d" % n))
        start = time.perf_counter()
        door = subprocess.Popen([binary, "--rlogin", "door.cfg"], cwd=scratch,
                                env=environment(scratch), stdin=door_end, stdout=door_end,
                                stderr=subprocess.DEVNULL)
        door_end.close()
        seen = first_byte_after_answer(caller)
        alone.append(time.perf_counter() - start)
        read_until(caller, QUESTION, seen)
        caller.sendall(b"n")
        read_until(caller, b"\xff" * 64)
        caller.close()
        door.wait()
    return statistics.median(served), statistics.median(alone)


def idle_callers(binary, scratch, count, idle_seconds):
    server = Server(binary, scratch, ["--nodes", str(count), "--per-address", str(count)])
    callers = [server.call("Caller %d" % n) for n in range(count)]
    for sock in callers:
        read_until(sock, QUESTION)
    doors = server.doors()
    rss = [status_field(pid, "VmRSS") for pid in doors]
    pss = [proportional_set_kib(pid) for pid in doors]
    before = {pid: switches(pid) for pid in doors + [server.process.pid]}
    time.sleep(idle_seconds)
    woken = {pid: switches(pid) - before[pid] for pid in before}
    server_woken = woken.pop(server.process.pid)
    server_rss = status_field(server.process.pid, "VmRSS")
    for sock in callers:
        sock.close()
    server.stop()
    return len(doors), statistics.median(rss), max(rss), statistics.median(pss), server_rss, \
        server_woken, statistics.median(woken.values()) / idle_seconds


def callers_in_sequence(binary, scratch, total, nodes):
    server = Server(binary, scratch, ["--nodes", str(nodes), "--per-address", "999"])
    outcome = {"served": 0, "busy": 0, "lost": 0}
    lock = threading.Lock()

    def stream(first):
        for n in range(first, total, nodes):
            sock = server.call("Caller %d" % n)
            seen = read_until(sock, QUESTION)
            if QUESTION in seen:
                sock.sendall(b"n")
                read_until(sock, b"\xff" * 64)
                kind = "served"
            else:
                kind = "busy" if BUSY in seen else "lost"
            sock.close()
            with lock:
                outcome[kind] += 1

    start = time.perf_counter()
    streams = [threading.Thread(target=stream, args=(first,)) for first in range(nodes)]
    for thread in streams:
        thread.start()
    for thread in streams:
        thread.join()
    took = time.perf_counter() - start
    server.stop()
    return outcome, took


def main():
    args = sys.argv[1:]
    build = os.path.join(ROOT, "build")
    idle_count, sequence = 300, 1000
    while args:
        arg = args.pop(0)
        if arg == "--idle-callers":
            idle_count = int(args.pop(0))
        elif arg == "--sequence":
            sequence = int(args.pop(0))
        else:
            build = os.path.abspath(arg)
    binary = os.path.join(build, "scrivlet")
    scratch = tempfile.mkdtemp(prefix="scrivlet-serve-bench-")
    try:
        board(scratch)
        served, alone = connect_to_first_byte(binary, scratch, 30)
        print(f"connect to first byte, served caller: {served * 1000:.2f} ms (median of 30)")
        print(f"exec to first byte, one door:         {alone * 1000:.2f} ms (median of 30)")
        print(f"  ratio {served / alone:.2f} (floor 1.5)")
        figure_rows.add("door server: connect to first byte of a served caller (median of 30)",
                        f"{served * 1000:.2f} ms",
                        f"{alone * 1000:.2f} ms (exec to first byte of one door)",
                        f"{served / alone:.2f}x (asked at most 1.5x)")
        doors, rss, most, pss, server_rss, server_woken, door_woken = idle_callers(
            binary, scratch, idle_count, 10.0)
        print(f"{doors} idle callers: RSS per door median {rss / 1024:.2f} MiB, "
              f"largest {most / 1024:.2f} MiB (floor 3 MiB), PSS median {pss / 1024:.2f} MiB; "
              f"server {server_rss / 1024:.2f} MiB")
        print(f"  wake-ups in 10 s idle: server {server_woken}, "
              f"each door {door_woken:.1f} a second (median)")
        figure_rows.add(f"door server: resident memory of each of {doors} idle doors",
                        f"median {rss / 1024:.2f} MiB, largest {most / 1024:.2f} MiB "
                        f"(proportional {pss / 1024:.2f} MiB)", "asked at most 3 MiB", "n/a")
        figure_rows.add("door server: wake-ups in 10 idle seconds",
                        f"server {server_woken}, each door {door_woken:.1f} a second (median)",
                        "asked 0", "n/a")
        outcome, took = callers_in_sequence(binary, scratch, sequence, 32)
        print(f"{sequence} callers one after another through 32 nodes in {took:.1f} s: "
              f"{outcome['served']} served, {outcome['busy']} told busy, {outcome['lost']} lost")
        figure_rows.add(f"door server: {sequence} callers one after another through 32 nodes",
                        f"{outcome['served']} served, {outcome['busy']} told busy, "
                        f"{outcome['lost']} lost, {took:.1f} s", "asked none refused or lost",
                        "n/a")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
