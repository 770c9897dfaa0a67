#!/usr/bin/python3
"""A game's save on a class folder over a slow network share, against
g_file_set_contents_full of the same bytes over the same mount; and the file-system
calls each makes.

    /usr/bin/python3 bench/share_bench.py [--rounds 30] [--delay-ms 20] [--trace-rounds 6]

The share is sshfs through an ssh server of the benchmark's own on the loopback
(the one that tests/e2e/test_network_share.py sets up). The network's delay is
added on the way: run as root, the benchmark moves into a network namespace of its
own and puts `tc qdisc ... netem delay` on its loopback; where the kernel has no
netem (or the namespace cannot be made), a small relay between sshfs and sshd holds
every chunk of data --delay-ms milliseconds in each direction. Either way a request
and its answer take 2 x delay more.

Then, over the same mount without the delay, strace counts the calls of single
saves that reach the folder's file system: those naming a path in the mount or a
file descriptor of it (strace -yy); calls such as getpid or getrandom do not count.

Needs build/bench/share_save (cmake --build build --target share_save save_writer
no_locks pause_call). Prints the figures for bench/README.md.
"""

import argparse
import asyncio
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from collections import Counter
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
BUILD = Path(os.environ.get("ZEDIX_BUILD", REPO / "build"))
SHARE_SAVE = BUILD / "bench" / "share_save"
sys.path.insert(0, str(REPO / "tests" / "e2e"))
os.environ.setdefault("ZEDIX_BINARY", str(BUILD / "zedix"))
from test_network_share import Share  # noqa: E402


class Relay:
    """Forwards TCP from a port of its own to target_port, each chunk held delay
    seconds in each direction (a link's latency: chunks in flight overlap)."""

    def __init__(self, delay):
        self.delay = delay
        self.port = None
        self._ready = threading.Event()

    def __call__(self, target_port):
        self.target = target_port
        threading.Thread(target=lambda: asyncio.run(self._serve()), daemon=True).start()
        self._ready.wait(5)
        return self.port

    async def _serve(self):
        server = await asyncio.start_server(self._connection, "127.0.0.1", 0)
        self.port = server.sockets[0].getsockname()[1]
        self._ready.set()
        async with server:
            await server.serve_forever()

    async def _connection(self, client_reader, client_writer):
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", self.target)
        await asyncio.gather(self._pipe(client_reader, server_writer),
                             self._pipe(server_reader, client_writer), return_exceptions=True)

    async def _pipe(self, reader, writer):
        queue = asyncio.Queue()

        async def deliver():
            while True:
                due, data = await queue.get()
                if data is None:
                    writer.close()
                    return
                wait = due - time.monotonic()
                if wait > 0:
                    await asyncio.sleep(wait)
                writer.write(data)
                await writer.drain()

        sender = asyncio.ensure_future(deliver())
        while True:
            data = await reader.read(65536)
            queue.put_nowait((time.monotonic() + self.delay, data or None))
            if not data:
                break
        await sender


def with_netem(delay_ms):
    """In a network namespace of this process's own: its loopback up, delayed by
    netem. False when either cannot be had."""
    if os.environ.get("ZEDIX_SHARE_BENCH_NETNS") != "1":
        return False
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    added = subprocess.run(["tc", "qdisc", "add", "dev", "lo", "root", "netem", "delay", f"{delay_ms}ms"],
                           stderr=subprocess.DEVNULL)
    return added.returncode == 0


def paired(share, folder, rounds):
    output = subprocess.run([str(SHARE_SAVE), f"{folder}/", str(rounds)], check=True,
                            capture_output=True, text=True).stdout
    rows = [tuple(float(x) for x in line.split()[1:]) for line in output.splitlines()]
    saves = [s for s, _ in rows]
    plains = [p for _, p in rows]
    ratios = [s / p for s, p in rows]
    return saves, plains, ratios


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return f"{statistics.median(values):.1f} ({q[0]:.1f}-{q[2]:.1f})"


def counted_calls(folder, rounds):
    """The calls of each save and each plain write that reach the folder's file
    system, per kind, from an strace of share_save."""
    with tempfile.NamedTemporaryFile(prefix="zedix-share-trace-", delete=False) as trace:
        path = trace.name
    try:
        subprocess.run(["strace", "-f", "-qq", "-yy", "-s", "0", "-o", path,
                        str(SHARE_SAVE), f"{folder}/", str(rounds)],
                       check=True, stdout=subprocess.DEVNULL)
        lines = Path(path).read_text(errors="replace").splitlines()
    finally:
        os.unlink(path)
    mount = str(folder.parents[1])  # the mount point: paths and descriptors under it
    per = {"save": [], "plain": []}
    current, counter = None, None
    call = re.compile(r"^(?:\d+\s+)?(\w+)\(")
    for line in lines:
        if "/zedix-share-bench/begin " in line:
            current, counter = line.split("/zedix-share-bench/begin ")[1].split('"')[0], Counter()
        elif "/zedix-share-bench/end " in line:
            per[current].append(counter)
            current = None
        elif current and mount in line:
            found = call.match(line)
            if found:
                counter[found.group(1)] += 1
    # The first of each is left out: it makes the pupil's file and the witness.
    return {what: counters[1:] for what, counters in per.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--delay-ms", type=float, default=20.0)
    parser.add_argument("--trace-rounds", type=int, default=6)
    arguments = parser.parse_args()
    if not SHARE_SAVE.exists():
        raise SystemExit(f"{SHARE_SAVE} is not built")

    if os.environ.get("ZEDIX_SHARE_BENCH_NETNS") is None and subprocess.run(
            ["unshare", "--net", "true"], stderr=subprocess.DEVNULL).returncode == 0:
        # A network namespace of its own, so that the delay touches no one else's loopback.
        env = dict(os.environ, ZEDIX_SHARE_BENCH_NETNS="1")
        raise SystemExit(subprocess.run(["unshare", "--net", sys.executable, *sys.argv], env=env).returncode)

    netem = with_netem(arguments.delay_ms)
    relay = None if netem else Relay(arguments.delay_ms / 1000)
    how = (f"netem delay {arguments.delay_ms:g} ms on the loopback of its own network namespace" if netem else
           f"a relay holding each chunk {arguments.delay_ms:g} ms each way"
           + (" (in a network namespace of its own; no netem in this kernel)"
              if os.environ.get("ZEDIX_SHARE_BENCH_NETNS") == "1" else ""))
    with open("/proc/loadavg") as load:
        load_before = load.read().split()[0]

    with Share(through=relay) as slow:
        if not slow.mounts:
            raise SystemExit(f"sshfs cannot run here: {slow.why_not}")
        saves, plains, ratios = paired(slow, slow.mounts[0], arguments.rounds)
    with Share() as fast:
        if not fast.mounts:
            raise SystemExit(f"sshfs cannot run here: {fast.why_not}")
        calls = counted_calls(fast.mounts[0], arguments.trace_rounds + 1)
    with open("/proc/loadavg") as load:
        load_after = load.read().split()[0]

    print(f"delay: {how}; load average {load_before} before, {load_after} after")
    print(f"{arguments.rounds} alternating rounds over sshfs, medians (quartiles), ms:")
    print(f"| a game's save (game file + union rewrite) | {quartiles(saves)} |")
    print(f"| g_file_set_contents_full, same bytes | {quartiles(plains)} |")
    print(f"| paired ratio save / g_file_set_contents_full | {statistics.median(ratios):.2f} "
          f"({statistics.quantiles(ratios, n=4)[0]:.2f}-{statistics.quantiles(ratios, n=4)[2]:.2f}) |")
    for what, counters in calls.items():
        totals = sorted(sum(c.values()) for c in counters)
        merged = Counter()
        for c in counters:
            merged.update(c)
        kinds = ", ".join(f"{n / len(counters):g} {name}" for name, n in merged.most_common())
        print(f"calls reaching the share, {what}: {totals} over {len(counters)} saves; per save: {kinds}")


if __name__ == "__main__":
    main()
