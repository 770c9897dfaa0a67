#!/usr/bin/python3
"""The installed launcher, run as a desktop runs it: from the menu the pupils'
files go to the home folder; a class's launcher with Path= puts them in the
class's shared folder, group-writable."""

import contextlib
import grp
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

from zedix_e2e import (BINARY, Zedix, desktop_entry, launcher_command, main, run, test,
                       wait_until, window_class)

BUILD = BINARY.parent  # the build tree of the program under test
APP_ID = "org.example.ipv_valbrune.zedix"

# The class's launcher as the manual page shows it, with its folder filled in.
CLASS_LAUNCHER = """[Desktop Entry]
Type=Application
Name=Zedix (classe)
Exec=sh -c "umask 002; exec zedix"
Path={folder}
Icon=org.example.ipv_valbrune.zedix
Terminal=false
Categories=Education;Math;
"""


@contextlib.contextmanager
def staged_install():
    """The build tree installed into a scratch prefix: (usr, scratch folder)."""
    scratch = Path(tempfile.mkdtemp(prefix="zedix-launcher-"))
    try:
        usr = scratch / "usr"
        run("cmake", "--install", BUILD, "--prefix", usr)
        yield usr, scratch
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def start_from_launcher(usr, launcher, home, name):
    """Runs a launcher's command as the session would: in its Path folder, or
    else in the home folder, finding zedix on the PATH."""
    entry = desktop_entry(launcher)
    folder = Path(entry.get("Path", home))
    env = {"HOME": str(home), "PATH": f"{usr / 'bin'}:{os.environ['PATH']}"}
    return Zedix(workdir=folder, name=name, binary=usr / "bin" / "zedix",
                 command=launcher_command(entry), env=env).start()


def close_and_wait(app):
    app.close()
    assert app.wait_exit() == 0, f"exit status {app.proc.returncode}: {app.output()}"


@test
def menu_launcher_keeps_the_pupils_files_in_the_home_folder(stage):
    usr, scratch = stage
    home = scratch / "home-menu"
    home.mkdir()
    launcher = usr / "share" / "applications" / f"{APP_ID}.desktop"
    app = start_from_launcher(usr, launcher, home, "launcher-menu")
    try:
        wid = app.window()
        # The desktop ties the window to its launcher (and its icon) by this class.
        assert window_class(wid)[1] == desktop_entry(launcher)["StartupWMClass"], window_class(wid)
        wait_until(lambda: (home / "Eleves" / "TAVEX").is_dir(), 5, "Eleves/TAVEX in the home folder")
        close_and_wait(app)
    finally:
        app.stop()


def class_group():
    """A group, other than our own, that the class folder can be given: any
    group for root, else one we belong to; None when there is none."""
    own = os.getegid()
    if os.geteuid() == 0:
        for name in ("users", "staff"):
            with contextlib.suppress(KeyError):
                return grp.getgrnam(name).gr_gid
    return next((g for g in os.getgroups() if g != own), None)


@test
def class_launcher_shares_one_group_writable_folder(stage):
    usr, scratch = stage
    home = scratch / "home-pupil"
    home.mkdir()
    folder = scratch / "classe"
    pupils = folder / "Eleves" / "TAVEX"
    pupils.mkdir(parents=True)
    # The folder as the manual page sets it up.
    gid = class_group()
    for d in (folder / "Eleves", pupils):
        if gid is not None:
            os.chown(d, -1, gid)
        os.chmod(d, 0o2775)
    launcher = scratch / "zedix-classe.desktop"
    launcher.write_text(CLASS_LAUNCHER.format(folder=folder), encoding="utf-8")
    result = subprocess.run(["desktop-file-validate", launcher], capture_output=True, text=True)
    assert result.returncode == 0 and not result.stdout.strip(), result.stdout

    # The test's own umask must not be what makes the file group-writable.
    previous = os.umask(0o022)
    try:
        app = start_from_launcher(usr, launcher, home, "launcher-class")
    finally:
        os.umask(previous)
    try:
        app.window()
        app.register("Zoé")
        close_and_wait(app)
    finally:
        app.stop()

    assert not (home / "Eleves").exists(), "the pupils' files went to the home folder"
    info = (pupils / "Zoé").stat()
    assert info.st_mode & 0o777 == 0o664, f"mode {info.st_mode & 0o777:o}"
    if gid is not None:
        assert info.st_gid == gid, f"group {info.st_gid}, the folder's is {gid}"


if __name__ == "__main__":
    raise SystemExit(main(staged_install()))
