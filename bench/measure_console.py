#!/usr/bin/env python3
"""A sysop's console on a waiting door: the door's processor time over 10 s with a console
attached, and a caller's key as the caller sees its echo and as the console sees the screen.

Runs the built door in a scratch copy of examples/ with its caller on a local socket and a
console speaking the console protocol on the door's socket:
    bench/measure_console.py build/scrivlet
"""
import os, shutil, socket, statistics, struct, subprocess, sys, tempfile, time

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def read_until(sock, text, timeout=5):
    sock.settimeout(timeout)
    data = b""
    while text not in data:
        data += sock.recv(65536)
    return data

def read_until_quiet(sock, quiet):
    sock.settimeout(quiet)
    try:
        while sock.recv(65536):
            pass
    except socket.timeout:
        pass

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
    binary = os.path.abspath(sys.argv[1])
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
    work = tempfile.mkdtemp(prefix="scrivlet-measure-")
    for name in ("door.cfg", "svcfg.cfg", "scriv.dat", "DOOR.SYS"):
        shutil.copy(os.path.join(examples, name), work)
    run_dir = os.path.join(work, "run")
    probe = socket.socket(); probe.bind(("127.0.0.1", 0)); port = probe.getsockname()[1]; probe.close()
    env = dict(os.environ, SCRIVLET_COM1=f"listen:{port}", SCRIVLET_RUN_DIR=run_dir)
    door = subprocess.Popen([binary, "door.cfg"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            try:
                caller = socket.create_connection(("127.0.0.1", port)); break
            except OSError:
                time.sleep(0.05)
        read_until(caller, b"Press any Key")
        for _ in range(100):
            if os.path.exists(os.path.join(run_dir, "node1")):
                break
            time.sleep(0.05)
        console = Console(os.path.join(run_dir, "node1"))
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
            start = time.perf_counter()
            caller.sendall(b"x")
            caller.settimeout(2)
            caller.recv(1)
            echoes.append((time.perf_counter() - start) * 1000)
            console.next_screen()
            screens.append((time.perf_counter() - start) * 1000)
            read_until_quiet(caller, 0.02)
            console.drain(0.02)
        for name, values in (("caller's echo", echoes), ("console's screen", screens)):
            print(f"a caller's key to the {name}: median {statistics.median(values):.2f} ms, "
                  f"p99 {percentile(values, 0.99):.2f} ms over {len(values)} keys")
        door.terminate()
        print(f"exit code after SIGTERM: {door.wait(timeout=5)}")
        caller.close()
    finally:
        if door.poll() is None:
            door.kill()
        shutil.rmtree(work, ignore_errors=True)

main()
