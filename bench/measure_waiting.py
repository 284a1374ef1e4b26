#!/usr/bin/env python3
"""Processor time of a door that waits 10 s for a key, and the echo time of a caller's key.

Runs the built door in a scratch copy of examples/ with its caller on a local socket:
    bench/measure_waiting.py build/scrivlet
"""
import os, shutil, socket, statistics, subprocess, sys, tempfile, time

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def read_until_quiet(sock, quiet):
    sock.settimeout(quiet)
    data = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    except socket.timeout:
        pass
    return data

def read_until(sock, text, timeout=5):
    sock.settimeout(timeout)
    data = b""
    while text not in data:
        chunk = sock.recv(65536)
        if not chunk:
            sys.exit(f"the door closed the line before {text!r}")
        data += chunk
    return data

def main():
    binary = os.path.abspath(sys.argv[1])
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
    work = tempfile.mkdtemp(prefix="scrivlet-measure-")
    for name in ("door.cfg", "svcfg.cfg", "scriv.dat", "DOOR.SYS"):
        shutil.copy(os.path.join(examples, name), work)
    probe = socket.socket(); probe.bind(("127.0.0.1", 0)); port = probe.getsockname()[1]; probe.close()
    env = dict(os.environ, SCRIVLET_COM1=f"listen:{port}")
    door = subprocess.Popen([binary, "door.cfg"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            try:
                caller = socket.create_connection(("127.0.0.1", port)); break
            except OSError:
                time.sleep(0.05)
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
            start = time.perf_counter()
            caller.sendall(b"x")
            caller.settimeout(2)
            caller.recv(1)
            echoes.append((time.perf_counter() - start) * 1000)
            read_until_quiet(caller, 0.05)
        print(f"echo of a caller's key: median {statistics.median(echoes):.2f} ms, "
              f"max {max(echoes):.2f} ms over {len(echoes)} keys")
        # A caller who hangs up in a wait is noticed only at the next wait: end it as a board would.
        door.terminate()
        print(f"exit code after SIGTERM: {door.wait(timeout=5)}")
        caller.close()
    finally:
        if door.poll() is None:
            door.kill()
        shutil.rmtree(work, ignore_errors=True)

main()
