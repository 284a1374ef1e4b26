#!/usr/bin/env python3
"""Stress of the post file: SIGKILLs at random moments while callers post, and nodes posting at
once. Prints damaged files, lost posts and stale files that block the next caller; all must be 0.

Runs the built door in scratch copies of examples/, each caller on the door's standard input
and output:
    bench/stress_posting.py build/scrivlet [KILLS [NODES]]      (defaults: 300 kills, 64 nodes)
"""
import os, random, shutil, subprocess, sys, tempfile, threading, time

KEPT = 100  # the most posts a board keeps
TIMEOUT = 30
# What the door asks, and what the caller answers.
DIALOGUE = [(b"- Press any Key -", b" "), (b"Enter a Scrivlet? (Y/", b"y"),
            (b"press return after each line.", None), (b"save this Scrivlet? (", b"y")]

def board(examples):
    work = tempfile.mkdtemp(prefix="scrivlet-stress-")
    for name in ("door.cfg", "DOOR.SYS"):
        shutil.copy(os.path.join(examples, name), work)
    with open(os.path.join(work, "svcfg.cfg"), "wb") as settings:
        settings.write(b"0\r\n9\r\n14\r\n10\r\n11\r\n%d\r\n" % KEPT)
    return work

class Caller:
    """A door and the caller who goes through it to leave a post whose first line is text."""

    def __init__(self, binary, work, text):
        self.text = text
        self.door = subprocess.Popen([binary, "door.cfg"], cwd=work, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.thread = threading.Thread(target=self.talk)
        self.thread.start()

    def talk(self):
        seen = b""
        try:
            while chunk := os.read(self.door.stdout.fileno(), 65536):
                seen += chunk
                for prompt, answer in DIALOGUE:
                    while prompt in seen:
                        seen = seen.split(prompt, 1)[1]
                        self.door.stdin.write(answer or self.text + b"\rsecond line\r")
                        self.door.stdin.flush()
        except (BrokenPipeError, OSError):
            pass

    def finish(self):
        """The exit code once the door has ended by itself, None when it had to be killed."""
        try:
            code = self.door.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.door.kill()
            self.door.wait()
            code = None
        self.thread.join()
        for pipe in (self.door.stdin, self.door.stdout):
            try:
                pipe.close()
            except BrokenPipeError:
                pass
        return code

    def kill(self):
        self.door.kill()
        self.finish()

def posts(work):
    """The posts of the file as (name, line, line), or None when the file is not whole posts."""
    try:
        with open(os.path.join(work, "scriv.dat"), "rb") as post_file:
            data = post_file.read()
    except FileNotFoundError:
        return []
    if data and not data.endswith(b"\r\n"):
        return None
    lines = data.split(b"\r\n")[:-1]
    if len(lines) % 3 or any(byte < 0x20 for line in lines for byte in line):
        return None
    return [tuple(lines[i:i + 3]) for i in range(0, len(lines), 3)]

def one_run_seconds(binary, examples):
    work = board(examples)
    started = time.monotonic()
    Caller(binary, work, b"timing").finish()
    shutil.rmtree(work, ignore_errors=True)
    return time.monotonic() - started

def kills(binary, examples, count):
    """Each caller's door is killed at a random moment of its run; the file must still hold whole
    posts, and the next caller must be able to post."""
    span = one_run_seconds(binary, examples)
    work = board(examples)
    damaged = stale = 0
    for kill in range(count):
        caller = Caller(binary, work, b"killed %d" % kill)
        time.sleep(random.uniform(0, span))
        caller.kill()
        if posts(work) is None:
            damaged += 1
            os.remove(os.path.join(work, "scriv.dat"))
            continue
        text = b"after kill %d" % kill
        Caller(binary, work, text).finish()
        found = posts(work)
        if found is None:
            damaged += 1
            os.remove(os.path.join(work, "scriv.dat"))
        elif not found or found[-1][1] != text:
            stale += 1
    shutil.rmtree(work, ignore_errors=True)
    return span, damaged, stale

def nodes(binary, examples, count):
    """Every node posts at the same moment; every post must be in the file."""
    work = board(examples)
    callers = [Caller(binary, work, b"node %d" % node) for node in range(count)]
    codes = [caller.finish() for caller in callers]
    found = posts(work)
    texts = {post[1] for post in found or []}
    lost = sum(1 for node in range(count) if b"node %d" % node not in texts)
    shutil.rmtree(work, ignore_errors=True)
    return (1 if found is None else 0), lost, sum(1 for code in codes if code != 0)

def main():
    binary = os.path.abspath(sys.argv[1])
    kill_count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    node_count = min(int(sys.argv[3]) if len(sys.argv) > 3 else 64, KEPT)
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
    span, damaged, stale = kills(binary, examples, kill_count)
    print(f"{kill_count} SIGKILLs within a run of {span * 1000:.0f} ms: "
          f"{damaged} damaged files, {stale} stale files blocking the next caller")
    damaged, lost, failed = nodes(binary, examples, node_count)
    print(f"{node_count} nodes posting at once: {damaged} damaged files, {lost} lost posts, "
          f"{failed} doors that did not end with 0")

main()
