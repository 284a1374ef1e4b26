#!/usr/bin/env python3
"""A sysop's console on a waiting door: the door's processor time over 10 s with a console
attached, and a caller's key as the caller sees its echo and as the console sees the screen.

Runs the built door in a scratch copy of examples/ with its caller on a local socket and a
console speaking the console protocol on the door's socket:
    bench/measure_console.py build/scrivlet
"""
import os, socket, statistics, struct, sys, time

sys.dont_write_bytecode = True  # no cache files left beside the scripts
from door_under_measure import (cpu_seconds, door_with_caller, ms_since, read_until,
                                read_until_quiet, send_key)


class Console:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.connect(path)
        self.pending = b""
        self.sock.sendall(b"H" + struct.pack(">H", 2) + bytes([1, 1]))
        assert self.next_message()[0] == ord("W")

    def next_message(self):
        while True:
            if len(self.pending) >= 3:
                length = struct.unpack(">H", self.pending[1:3])[0]
                if len(self.pending) >= 3 + length:
                    message = self.pending[:3 + length]
                    self.pending = self.pending[3 + length:]
                    return message
            self.pending += self.sock.recv(65536)

    def next_screen(self, timeout=2):
        self.sock.settimeout(timeout)
        while self.next_message()[0] != ord("S"):
            pass

    def drain(self, quiet):
        self.sock.settimeout(quiet)
        try:
            while True:
                self.next_message()
        except socket.timeout:
            self.pending = b""

def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]

def main():
    with door_with_caller(sys.argv[1]) as (door, caller, work):
        read_until(caller, b"Press any Key")
        socket_path = os.path.join(work, "run", "node1")
        for _ in range(100):
            if os.path.exists(socket_path):
                break
            time.sleep(0.05)
        console = Console(socket_path)
        console.drain(0.5)
        before = cpu_seconds(door.pid)
        time.sleep(10)
        waited = cpu_seconds(door.pid) - before
        print(f"processor time while waiting 10 s with a console attached: {waited * 1000:.0f} ms "
              f"({waited / 10 * 100:.3f}% of a core)")
        caller.sendall(b" ")
        read_until(caller, b"Enter a Scrivlet?")
        caller.sendall(b"y")
        read_until(caller, b"Begin your 2 line")
        read_until_quiet(caller, 0.2)
        console.drain(0.2)
        echoes, screens = [], []
        for _ in range(50):
            start = send_key(caller)
            echoes.append(ms_since(start))
            console.next_screen()
            screens.append(ms_since(start))
            read_until_quiet(caller, 0.02)
            console.drain(0.02)
        for name, values in (("caller's echo", echoes), ("console's screen", screens)):
            print(f"a caller's key to the {name}: median {statistics.median(values):.2f} ms, "
                  f"p99 {percentile(values, 0.99):.2f} ms over {len(values)} keys")
        door.terminate()
        print(f"exit code after SIGTERM: {door.wait(timeout=5)}")

main()
