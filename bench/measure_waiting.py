#!/usr/bin/env python3
"""Processor time of a door that waits 10 s for a key, and the echo time of a caller's key.

Runs the built door in a scratch copy of examples/ with its caller on a local socket:
    bench/measure_waiting.py build/scrivlet
"""
import statistics, sys, time

sys.dont_write_bytecode = True  # no cache files left beside the scripts
from door_under_measure import (cpu_seconds, door_with_caller, ms_since, read_until,
                                read_until_quiet, send_key)


def main():
    with door_with_caller(sys.argv[1]) as (door, caller, _):
        read_until_quiet(caller, 1.0)
        before = cpu_seconds(door.pid)
        time.sleep(10)
        waited = cpu_seconds(door.pid) - before
        print(f"processor time while waiting 10 s for a key: {waited * 1000:.0f} ms")
        # The wait was the pause after the third post. Keys are echoed where the caller types the
        # post's first line: a key at the post question would answer it and end the door.
        caller.sendall(b" ")
        read_until(caller, b"Enter a Scrivlet?")
        caller.sendall(b"y")
        read_until(caller, b"Begin your 2 line Scrivlet")
        read_until_quiet(caller, 0.2)
        echoes = []
        for _ in range(20):
            echoes.append(ms_since(send_key(caller)))
            read_until_quiet(caller, 0.05)
        print(f"echo of a caller's key: median {statistics.median(echoes):.2f} ms, "
              f"max {max(echoes):.2f} ms over {len(echoes)} keys")
        # A caller who hangs up in a wait is noticed only at the next wait: end it as a board would.
        door.terminate()
        print(f"exit code after SIGTERM: {door.wait(timeout=5)}")

main()
