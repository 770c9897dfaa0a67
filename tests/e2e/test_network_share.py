#!/usr/bin/python3
"""One class folder on a network share, saved to from several computers at once:
no game lost, none recorded twice, no line torn.

The share is sshfs, a real network file system with the faults of one (record
locks that stay on the computer that takes them, a view of the files that can lag
behind the server's): an ssh server of the test's own on a loopback port, with its
own host key and authorized key in a temporary folder, and two sshfs mounts of the
one class folder, as two computers of the room would have; the plain folder beside
them is the server's own view. Writers are build/tests/unit/save_writer, which
saves games through the program's own code without a window; each game it saves
is a line of its own ("Nombres COPY à ROUND"), so every game can be counted.

Besides running side by side, writers are forced into the situations where locks
do not protect: record locks that fail (ENOLCK, tests/unit/no_locks.c), a writer
paused just before its rename or its flush for longer than any lock is trusted
(tests/unit/pause_call.c), two computers with the same host name (UTS and pid
namespaces), and a computer whose clock runs fifty times too fast (libfaketime).
In every case, once the writers have stopped and one more save has run, the
pupil's file must hold each game exactly once.

Where sshd or FUSE cannot run, or namespaces are not permitted, the cases that
need them are skipped, and counted so. Needs no display; scripts/test.sh runs it
as it runs the other end-to-end scripts.
"""

import os
import pwd
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from collections import Counter
from pathlib import Path

from zedix_e2e import BINARY, FAKETIME_LIBRARIES, main, skip, test

TOOLS = Path(os.environ.get("ZEDIX_TEST_TOOLS", BINARY.parent / "tests" / "unit"))
SAVE_WRITER = TOOLS / "save_writer"
NO_LOCKS = TOOLS / "libno_locks.so"
PAUSE_CALL = TOOLS / "libpause_call.so"

NEW_PUPIL = "Ton niveau :\n1\nTes résultats :\n"
HEADINGS = ["Ton niveau :", "1", "Tes résultats :"]
TEMPORARY_PREFIX = "ecriture."  # how the program names the file it writes before the rename
FINAL_COPY = 99  # the one more save that runs once the writers have stopped
# Longer than any lock a writer is trusted with (the lock entries are taken over
# after 2 s, a save waits 3 s at most for a lock).
PAUSE_S = 5.0


def game(copy, round_):
    """The line of round_'s game of the writer copy, as save_writer writes it."""
    return f"1-1-10 -> Niveau 1. Nombres {copy} à {round_} : 1 point(s)."


def log(*text):
    print("   ", *text, flush=True)


def wait_for(predicate, timeout, interval=0.02):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(interval)
    return predicate()


def process_state(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.2):
            return True
    except OSError:
        return False


class Share:
    """The class folder, its ssh server and two sshfs mounts of it.

    mounts stays empty, with why_not saying why, where sshd or sshfs cannot run:
    the cases that need them are then skipped, not passed."""

    def __init__(self, through=None):
        # through(port): the port that sshfs is to connect to instead of sshd's (a relay's)
        self.through = through
        self.root = Path(tempfile.mkdtemp(prefix="zedix-share-"))
        self.plain = self.root / "classe" / "Eleves" / "TAVEX"
        self.mounts = []
        self.why_not = None
        self._sshd = None
        self._sshfs = []

    def __enter__(self):
        self.plain.mkdir(parents=True)
        for tool in (SAVE_WRITER, NO_LOCKS, PAUSE_CALL):
            if not tool.exists():
                raise FileNotFoundError(f"{tool} is not built (cmake --build build --target "
                                        "save_writer no_locks pause_call)")
        try:
            self._start_sshd()
            for number in (1, 2):
                self._mount(number)
        except (OSError, RuntimeError, subprocess.SubprocessError) as why:
            self.why_not = str(why)
            log(f"no sshfs mounts: {why}")
            self._unmount_all()
            self.mounts = []
        return self

    def __exit__(self, *exc):
        self._unmount_all()
        if self._sshd is not None:
            self._sshd.terminate()
            try:
                self._sshd.wait(5)
            except subprocess.TimeoutExpired:
                self._sshd.kill()
                self._sshd.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    def _start_sshd(self):
        sshd = shutil.which("sshd") or "/usr/sbin/sshd"
        if not os.path.exists(sshd) or not shutil.which("sshfs") or not shutil.which("ssh-keygen"):
            raise RuntimeError("sshd, sshfs or ssh-keygen is not installed")
        if not os.access("/dev/fuse", os.R_OK | os.W_OK):
            raise RuntimeError("no /dev/fuse to use")
        keys = self.root / "ssh"
        keys.mkdir(mode=0o700)
        for key in ("host", "client"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", str(keys / key)],
                           check=True, stdin=subprocess.DEVNULL)
        shutil.copy(keys / "client.pub", keys / "authorized_keys")
        self.port = free_port()
        config = keys / "sshd_config"
        config.write_text(
            f"Port {self.port}\nListenAddress 127.0.0.1\nHostKey {keys / 'host'}\n"
            f"AuthorizedKeysFile {keys / 'authorized_keys'}\nPidFile {keys / 'sshd.pid'}\n"
            "StrictModes no\nUsePAM no\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
            "PubkeyAuthentication yes\nPermitRootLogin prohibit-password\n"
            "Subsystem sftp internal-sftp\nLogLevel ERROR\n")
        command = [sshd, "-D", "-e", "-f", str(config)]
        if os.geteuid() == 0 and not os.path.isdir("/run/sshd"):
            # Run as root, sshd wants its empty privilege-separation folder in /run:
            # given one in a mount namespace of its own, the system's stays untouched.
            command = ["unshare", "--mount", "sh", "-c",
                       'mount -t tmpfs tmpfs /run && mkdir -m 755 /run/sshd && exec "$@"', "sh"] + command
        self._sshd_log = open(keys / "sshd.log", "wb")
        self._sshd = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self._sshd_log,
                                      stderr=subprocess.STDOUT)
        if not wait_for(lambda: accepts(self.port) or self._sshd.poll() is not None, 10):
            raise RuntimeError("sshd did not listen within 10 s")
        if self._sshd.poll() is not None:
            raise RuntimeError(f"sshd could not run: {(keys / 'sshd.log').read_text(errors='replace')[-400:]}")
        self._keys = keys

    def _mount(self, number):
        mount_point = self.root / f"poste{number}"
        mount_point.mkdir()
        user = pwd.getpwuid(os.getuid()).pw_name
        log_file = open(self.root / f"sshfs{number}.log", "wb")
        port = self.through(self.port) if self.through else self.port
        process = subprocess.Popen(
            ["sshfs", "-f", "-p", str(port),
             "-o", f"IdentityFile={self._keys / 'client'}", "-o", "IdentitiesOnly=yes",
             "-o", "UserKnownHostsFile=/dev/null", "-o", "StrictHostKeyChecking=no",
             "-o", "BatchMode=yes", "-o", "LogLevel=ERROR",
             f"{user}@127.0.0.1:{self.root / 'classe'}", str(mount_point)],
            stdin=subprocess.DEVNULL, stdout=log_file, stderr=subprocess.STDOUT)
        self._sshfs.append((process, mount_point))
        if not wait_for(lambda: os.path.ismount(mount_point) or process.poll() is not None, 15):
            raise RuntimeError("sshfs did not mount within 15 s")
        if process.poll() is not None:
            raise RuntimeError("sshfs could not mount: "
                               + (self.root / f"sshfs{number}.log").read_text(errors="replace")[-400:])
        self.mounts.append(mount_point / "Eleves" / "TAVEX")

    def _unmount_all(self):
        for process, mount_point in self._sshfs:
            if os.path.ismount(mount_point):
                subprocess.run(["fusermount3", "-u", "-z", str(mount_point)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.terminate()
                process.wait()
        self._sshfs = []

    def need_mounts(self):
        if not self.mounts:
            skip(f"sshfs cannot run here: {self.why_not}")
        return self.mounts

    def new_pupil(self, name):
        (self.plain / name).write_text(NEW_PUPIL, encoding="utf-8")
        return name


class Writer:
    """A save_writer: saves games copy/0 to copy/saves-1 of one pupil, in order."""

    def __init__(self, share, folder, pupil, copy, saves, preload=(), env=None, wrap=()):
        self.copy, self.saves = copy, saves
        environment = dict(os.environ)
        environment.pop("LD_PRELOAD", None)
        if preload:
            environment["LD_PRELOAD"] = ":".join(str(library) for library in preload)
        environment.update(env or {})
        self.log_path = share.root / f"{pupil}.{copy}.log"
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            [*wrap, str(SAVE_WRITER), f"{folder}/", pupil, str(copy), str(saves)],
            env=environment, stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT)

    def wait(self, timeout=120):
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError(f"writer {self.copy} did not end within {timeout} s")
        finally:
            self._log.close()
        return status

    def end(self):
        """Kills the writer if it still runs (a case that failed half-way), stopped or not."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._log.close()

    def report(self):
        text = self.log_path.read_text(errors="replace").strip()
        return f"writer {self.copy}: status {self.process.returncode}" + (f", said: {text[-300:]}" if text else "")


def final_save(share, pupil):
    """One more save, once the writers have stopped: the union must be visible after it."""
    writer = Writer(share, share.plain, pupil, FINAL_COPY, 1)
    assert writer.wait(60) == 0, writer.report()


def check_every_game(share, pupil, writers):
    """The pupil's file, read on the server, holds each writer's every game exactly
    once, and nothing else but its headings."""
    data = (share.plain / pupil).read_bytes()
    lines = data.decode("utf-8", errors="replace").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    else:
        lines.append("<no line ending at the end of the file>")
    expected = Counter(game(w.copy, r) for w in writers for r in range(w.saves))
    expected[game(FINAL_COPY, 0)] += 1
    found = Counter(lines[len(HEADINGS):])
    lost = sorted(expected - found)
    torn = sorted(line for line in found if line not in expected)
    duplicated = sorted(line for line in found if line in expected and found[line] > expected[line])
    problems = []
    if lines[:len(HEADINGS)] != HEADINGS:
        problems.append(f"headings {lines[:len(HEADINGS)]!r}")
    for what, items in (("lost", lost), ("duplicated", duplicated), ("torn or foreign", torn)):
        if items:
            problems.append(f"{len(items)} {what}, e.g. {items[:3]!r}")
    total = sum(expected.values())
    log(f"{pupil}: {total} games saved, {sum(found.values())} lines in the file"
        + (": " + "; ".join(problems) if problems else ", every game once"))
    assert not problems, (f"of {total} games: " + "; ".join(problems) + " | "
                          + " | ".join(w.report() for w in writers))


def run_together(share, pupil, writers):
    try:
        statuses = [w.wait() for w in writers]
    finally:
        for writer in writers:
            writer.end()
    final_save(share, pupil)
    check_every_game(share, pupil, writers)
    # A writer that gave up on a game says so; it is counted as lost above.
    assert statuses == [0] * len(writers), " | ".join(w.report() for w in writers)


@test
def three_writers_on_two_mounts_and_the_server_lose_no_game(share):
    mounts = share.need_mounts()
    pupil = share.new_pupil("Unforced")
    saves = 340  # 1,020 games in all
    writers = [Writer(share, folder, pupil, copy, saves)
               for copy, folder in enumerate([mounts[0], mounts[1], share.plain], start=1)]
    run_together(share, pupil, writers)


@test
def writers_whose_record_locks_all_fail_lose_no_game(share):
    """Every record lock fails (ENOLCK), as on a share whose lock service is not
    running: two computers through the share and the server itself."""
    mounts = share.need_mounts()
    pupil = share.new_pupil("NoLocks")
    writers = [Writer(share, folder, pupil, copy, 120, preload=[NO_LOCKS])
               for copy, folder in enumerate([mounts[0], mounts[1], share.plain], start=1)]
    run_together(share, pupil, writers)


def paused_writer_case(share, pupil, paused_folder, other_folder, call, match, preload=(),
                       pause_env=None, other_preload=(), other_wrap=(), paused_wrap=(), other_env=None):
    """Writer 1 saves, and is paused just before its second matching call (its second
    save); meanwhile writer 2 saves its games; then writer 1 goes on."""
    mark = share.root / f"{pupil}.paused"
    env = {"ZEDIX_PAUSE_CALL": call, "ZEDIX_PAUSE_MATCH": match, "ZEDIX_PAUSE_AT": "2",
           "ZEDIX_PAUSE_MARK": str(mark), **(pause_env or {})}
    paused = Writer(share, paused_folder, pupil, 1, 4, preload=[*preload, PAUSE_CALL], env=env, wrap=paused_wrap)
    other = None
    try:
        other = paused_and_other(share, pupil, paused, mark, "ZEDIX_PAUSE_MS" not in env,
                                 other_folder, other_preload, other_wrap, other_env)
    finally:
        if other is None:
            paused.end()
    run_together(share, pupil, [paused, other])


def paused_and_other(share, pupil, paused, mark, stopped, other_folder, other_preload, other_wrap, other_env):
    """Waits for writer 1 to pause, starts writer 2 and, for a stopped writer 1,
    continues it once the pause has lasted; returns writer 2."""
    if not wait_for(lambda: mark.exists() or paused.process.poll() is not None, 30):
        raise AssertionError("writer 1 never reached the call it was to be paused at")
    if paused.process.poll() is not None:
        raise AssertionError(f"writer 1 ended without reaching the call it was to be paused at: {paused.report()}")
    if stopped:
        assert wait_for(lambda: process_state(paused.process.pid) == "T", 5), "writer 1 did not stop"
    since = time.monotonic()
    other = Writer(share, other_folder, pupil, 2, 5, preload=other_preload, wrap=other_wrap, env=other_env)
    if stopped:
        # Continued once the other writer has saved and the pause has outlasted any
        # lock, or after 20 s at most, whether or not the other writer could save.
        wait_for(lambda: other.process.poll() is not None, 20)
        time.sleep(max(0.0, since + PAUSE_S - time.monotonic()))
        log(f"writer 1 stopped {time.monotonic() - since:.1f} s; writer 2 "
            + ("had ended" if other.process.poll() is not None else "was still saving"))
        os.kill(paused.process.pid, signal.SIGCONT)
    return other


@test
def a_writer_stopped_before_its_rename_or_its_flush_loses_no_game(share):
    """A laptop put to sleep, a swapped-out process, a slow link: writer 1 stops just
    before it renames its new file over the pupil's (or before it flushes that new
    file) for longer than any lock lasts, while writer 2 saves."""
    cases = [
        # (where writer 1 saves, where writer 2 saves, the call, record locks)
        ("the server", "the server", "rename", "failing"),
        ("mount 1", "mount 2", "rename", "working"),
        ("mount 1", "the server", "rename", "working"),
        ("mount 1", "mount 2", "fsync", "working"),
    ]
    mounts = share.mounts
    failures, skipped = [], []
    for number, (first, second, call, locks) in enumerate(cases, start=1):
        where = {"the server": share.plain, "mount 1": mounts[0] if mounts else None,
                 "mount 2": mounts[1] if mounts else None}
        label = f"{first} / {second}, stopped before {call}, record locks {locks}"
        if where[first] is None or where[second] is None:
            skipped.append(label)
            continue
        pupil = share.new_pupil(f"Paused{number}")
        match = pupil if call == "rename" else TEMPORARY_PREFIX
        preload = [NO_LOCKS] if locks == "failing" else []
        log(label)
        try:
            paused_writer_case(share, pupil, where[first], where[second], call, match,
                               preload=preload, other_preload=preload)
        except AssertionError as error:
            failures.append(f"[{label}] {error}")
    assert not failures, "\n".join(failures)
    if skipped:
        skip(f"sshfs cannot run here ({share.why_not}): not run: {'; '.join(skipped)}")


def namespaces_usable():
    probe = subprocess.run(["unshare", "--uts", "--pid", "--fork", "true"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return probe.returncode == 0


@test
def two_computers_with_one_host_name_lose_no_game(share):
    """Cloned classroom computers share a host name: two writers in UTS and pid
    namespaces of their own, both named "salle-1", whose pids mean nothing to each
    other. Record locks fail (ENOLCK); writer 1 is held up 1.5 s before its rename,
    less than a lock entry is trusted for."""
    if shutil.which("unshare") is None or not namespaces_usable():
        skip("UTS and pid namespaces are not permitted here (needs root)")
    pupil = share.new_pupil("SameHost")

    def in_namespace(extra_children):
        # The writer is not the namespace's first process (which ignores signals it
        # has no handler for), and its pid differs in the two namespaces.
        return ["unshare", "--uts", "--pid", "--fork", "--kill-child", "sh", "-c",
                'hostname salle-1 && ' + "/bin/true; " * extra_children + '"$@"; exit $?', "sh"]

    paused_writer_case(share, pupil, share.plain, share.plain, "rename", pupil,
                       preload=[NO_LOCKS], pause_env={"ZEDIX_PAUSE_MS": "1500"},
                       other_preload=[NO_LOCKS], paused_wrap=in_namespace(3), other_wrap=in_namespace(0))


@test
def a_computer_whose_clock_runs_fifty_times_too_fast_loses_no_game(share):
    """Writer 2's clocks run 50 times too fast (libfaketime); record locks fail
    (ENOLCK); writer 1 is held up 1.5 s before its rename, less than a lock entry
    is trusted for by a true clock."""
    library = next((path for path in FAKETIME_LIBRARIES if path.exists()), None)
    if library is None:
        skip("libfaketime is not installed")
    pupil = share.new_pupil("FastClock")
    paused_writer_case(share, pupil, share.plain, share.plain, "rename", pupil,
                       preload=[NO_LOCKS], pause_env={"ZEDIX_PAUSE_MS": "1500"},
                       other_preload=[library, NO_LOCKS],
                       other_env={"FAKETIME": "+0 x50", "FAKETIME_NO_CACHE": "1"})


if __name__ == "__main__":
    raise SystemExit(main(Share()))
