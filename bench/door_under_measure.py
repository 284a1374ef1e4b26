"""The built door in a scratch copy of examples/ with its caller on a local socket, for the
measuring scripts beside this one."""
import contextlib, os, shutil, socket, subprocess, sys, tempfile, time

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def read_until(sock, text, timeout=5):
    sock.settimeout(timeout)
    data = b""
    while text not in data:
        chunk = sock.recv(65536)
        if not chunk:
            sys.exit(f"the door closed the line before {text!r}")
        data += chunk
    return data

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

def send_key(caller):
    """Sends a key and waits for the first byte of the answer: the start time, in seconds."""
    start = time.perf_counter()
    caller.sendall(b"x")
    caller.settimeout(2)
    caller.recv(1)
    return start

def ms_since(start):
    return (time.perf_counter() - start) * 1000

@contextlib.contextmanager
def door_with_caller(binary, environment=None):
    """Yields the door's process, the caller's socket and the scratch directory (its console
    socket in run/); the door is killed and the directory removed afterwards."""
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
    work = tempfile.mkdtemp(prefix="scrivlet-measure-")
    for name in ("door.cfg", "svcfg.cfg", "scriv.dat", "DOOR.SYS"):
        shutil.copy(os.path.join(examples, name), work)
    probe = socket.socket(); probe.bind(("127.0.0.1", 0)); port = probe.getsockname()[1]; probe.close()
    # The console socket, if any, goes into the scratch directory too.
    env = dict(os.environ, SCRIVLET_COM1=f"listen:{port}",
               SCRIVLET_RUN_DIR=os.path.join(work, "run"), **(environment or {}))
    door = subprocess.Popen([os.path.abspath(binary), "door.cfg"], cwd=work, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    caller = None
    try:
        for _ in range(100):
            try:
                caller = socket.create_connection(("127.0.0.1", port)); break
            except OSError:
                time.sleep(0.05)
        yield door, caller, work
    finally:
        if caller:
            caller.close()
        if door.poll() is None:
            door.kill()
        door.wait()
        shutil.rmtree(work, ignore_errors=True)
