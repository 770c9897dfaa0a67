#!/usr/bin/python3
"""The Debian package: built with cpack from the build tree and checked by
lintian; then installed with apt, started through its menu launcher from a
fresh home folder, closed through the window system, and purged, leaving the
machine's packages as they were.

Installing needs root, or sudo without a password; without them, or when
zedix is already installed by dpkg (not ours to touch), those tests are skipped."""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

from zedix_e2e import (BINARY, Zedix, desktop_entry, launcher_command, main, run, skip, test,
                       wait_until, window_class, window_icon)

BUILD = BINARY.parent  # the build tree of the program under test
APP_ID = "org.example.ipv_valbrune.zedix"
INSTALLED = Path("/usr/bin/zedix")
LAUNCHER = Path("/usr/share/applications") / f"{APP_ID}.desktop"
# Warnings lintian may give and why they stay: see docs/developing.md, "What lintian says about the package".
KNOWN_WARNINGS = {"initial-upload-closes-no-bugs"}
APT = ["env", "DEBIAN_FRONTEND=noninteractive", "LC_ALL=C", "apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600"]


def root_prefix():
    """How to run a command as root here, or None when we cannot."""
    if os.geteuid() == 0:
        return []
    if shutil.which("sudo") and subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode == 0:
        return ["sudo", "-n"]
    return None


def installed_packages():
    out = run("dpkg-query", "-W", "-f", "${db:Status-Abbrev} ${Package}:${Architecture}\n")
    return {line.split()[1] for line in out.splitlines() if line.startswith("ii")}


def newly_installed(apt_output):
    """The packages apt lists under "The following NEW packages will be installed"."""
    names, listing = [], False
    for line in apt_output.splitlines():
        if line.startswith("The following NEW packages"):
            listing = True
        elif listing and line.startswith("  "):
            names += line.split()
        else:
            listing = False
    return set(names)


def dpkg_has_zedix():
    result = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Abbrev}", "zedix"],
                            capture_output=True, text=True)
    return result.returncode == 0 and result.stdout.strip() not in ("", "un")


class Package:
    """The package built into a scratch folder and, when allowed, installed."""

    def __enter__(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="zedix-package-"))
        run("cpack", "-G", "DEB", "-B", self.scratch, "--config", BUILD / "CPackConfig.cmake")
        debs = list(self.scratch.glob("zedix_*.deb"))
        assert len(debs) == 1, f"cpack made {debs}"
        self.deb = debs[0]
        self.installed = False
        self.sudo = root_prefix()
        if self.sudo is None:
            self.cannot_install = "cannot install here: neither root nor sudo without a password"
        elif dpkg_has_zedix():
            self.cannot_install = "zedix is already known to dpkg on this machine: left alone"
        else:
            self.cannot_install = None
            self.before = installed_packages()
            output = run(*self.sudo, *APT, "install", self.deb)
            self.installed = True
            # Only what apt names is ours to remove: other work may install
            # packages on this machine meanwhile.
            self.pulled_in = newly_installed(output) - {"zedix"}
        return self

    def purge(self):
        """Purges zedix and whatever apt pulled in for it."""
        if not self.installed:
            return
        run(*self.sudo, *APT, "purge", "zedix")
        self.installed = False
        if self.pulled_in:
            run(*self.sudo, *APT, "purge", *sorted(self.pulled_in))

    def __exit__(self, *exc):
        try:
            self.purge()
        finally:
            shutil.rmtree(self.scratch, ignore_errors=True)

    def require_installed(self):
        if self.cannot_install:
            skip(self.cannot_install)
        assert self.installed, "the package is no longer installed"


@test
def lintian_finds_no_error_and_only_known_warnings(package):
    if not shutil.which("lintian"):
        raise AssertionError("lintian is not installed (scripts/install-deps.sh test installs it)")
    result = subprocess.run(["lintian", "--tag-display-limit", "0", package.deb],
                            capture_output=True, text=True)
    tags = [line.split()[:3] for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
    errors = [t for t in tags if t[0] == "E:"]
    unknown = [t for t in tags if t[0] == "W:" and t[2] not in KNOWN_WARNINGS]
    assert not errors and not unknown, f"lintian:\n{result.stdout}{result.stderr}"


@test
def package_installs_the_program_launcher_icons_and_manual(package):
    package.require_installed()
    assert INSTALLED.is_file() and os.access(INSTALLED, os.X_OK)
    entry = desktop_entry(LAUNCHER)
    for size in (48, 64, 128, 256):
        icon = Path(f"/usr/share/icons/hicolor/{size}x{size}/apps/{entry['Icon']}.png")
        assert icon.is_file(), f"no {icon}"
    assert Path(f"/usr/share/icons/hicolor/scalable/apps/{entry['Icon']}.svg").is_file()
    assert Path(f"/usr/share/metainfo/{APP_ID}.metainfo.xml").is_file()
    for lang, page in (("C.UTF-8", "/usr/share/man/man1/zedix.1.gz"),
                       ("fr_FR.UTF-8", "/usr/share/man/fr/man1/zedix.1.gz")):
        found = subprocess.run(["man", "-w", "zedix"], capture_output=True, text=True,
                               env={**os.environ, "LC_ALL": lang, "LANGUAGE": ""}).stdout.strip()
        assert found == page, f"under {lang} man finds {found!r}, not {page}"


@test
def menu_launcher_opens_the_window_with_its_icon_and_the_pupils_folder_at_home(package):
    package.require_installed()
    entry = desktop_entry(LAUNCHER)
    home = package.scratch / "home"
    home.mkdir()
    # A session starts a menu entry without Path= in the user's home folder.
    app = Zedix(workdir=home, name="package", binary=INSTALLED, command=launcher_command(entry),
                env={"HOME": str(home), "PATH": "/usr/local/bin:/usr/bin:/bin"})
    app.start()
    try:
        wid = app.window()
        icon = wait_until(lambda: window_icon(wid), 5, "the window's icon")
        width, height, pixels = icon
        assert (width, height) == (126, 126), f"icon {width}x{height}"
        assert len(set(pixels)) > 16, "the icon is blank"
        assert window_class(wid)[1] == entry["StartupWMClass"], window_class(wid)
        wait_until(lambda: (home / "Eleves" / "TAVEX").is_dir(), 5, "Eleves/TAVEX in the home folder")
        app.capture("package-window")
        app.close()
        assert app.wait_exit() == 0, f"exit status {app.proc.returncode}: {app.output()}"
    finally:
        app.stop()


@test
def purge_leaves_the_machine_as_it_was(package):
    package.require_installed()
    before = package.before
    package.purge()
    assert not dpkg_has_zedix(), "dpkg still knows zedix"
    missing = before - installed_packages()
    assert not missing, f"packages installed before the test are gone: {sorted(missing)}"
    left = {p.split(":")[0] for p in installed_packages()} & package.pulled_in
    assert not left, f"packages pulled in for zedix are left: {sorted(left)}"
    for path in (INSTALLED, LAUNCHER, Path("/usr/share/doc/zedix"), Path("/usr/share/man/man1/zedix.1.gz")):
        assert not path.exists(), f"{path} is left"


if __name__ == "__main__":
    raise SystemExit(main(Package()))
