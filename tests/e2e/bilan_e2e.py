"""Shared by the scripts that run zedix-bilan: where it is, the state of a folder to
compare before and after a run, its CSV files read with Python's own reader, and
headless Chromium to render its page."""

import csv
import io
import os
import shutil
import stat
import subprocess
import tempfile
from pathlib import Path

from zedix_e2e import BINARY, skip

BILAN = Path(os.environ.get("ZEDIX_BILAN_BINARY", BINARY.parent / "zedix-bilan")).resolve()


def snapshot(folder):
    """Names, kinds, sizes, bytes and modification times of everything in the folder."""
    state = {}
    for path in sorted(Path(folder).rglob("*")):
        info = path.lstat()
        content = path.read_bytes() if stat.S_ISREG(info.st_mode) and info.st_size < 1 << 20 else None
        state[str(path.relative_to(folder))] = (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode),
                                                info.st_size, info.st_mtime_ns, content)
    info = Path(folder).stat()
    state["."] = (info.st_mode, info.st_mtime_ns)
    return state


def read_csv(data):
    """The records of a CSV file as zedix-bilan writes it (bytes): BOM, \";\", RFC 4180."""
    assert data.startswith("\ufeff".encode()), "no byte-order mark"
    return list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline=""), delimiter=";"))


def chromium(*args, timeout=120):
    """Headless Chromium on a fresh profile, no network of its own."""
    browser = shutil.which("chromium")
    if browser is None:
        skip("chromium is not installed (scripts/install-deps.sh test installs it)")
    profile = tempfile.mkdtemp(prefix="zedix-chromium-")
    try:
        command = [browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--disable-dev-shm-usage", f"--user-data-dir={profile}", *map(str, args)]
        return subprocess.run(command, capture_output=True, timeout=timeout)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
