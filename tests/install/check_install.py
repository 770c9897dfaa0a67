#!/usr/bin/python3
"""Checks of what describes the program to the desktop, and of what
`cmake --install` puts where.

    check_install.py CHECK --source S --build B --app-id ID --version V --release R

CHECK is one of: desktop-entry, metainfo, man-page, versions, staged.
Exits non-zero, saying why, when the check fails.
"""

import argparse
import configparser
import gzip
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

CHECKS = {}


def check(name):
    def register(function):
        CHECKS[name] = function
        return function
    return register


class Failed(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failed(message)


def tool(*args):
    """Runs a tool; returns its exit status and all it printed."""
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    output = (result.stdout + result.stderr).strip()
    return result.returncode, output


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def validate_desktop_entry(path):
    status, output = tool("desktop-file-validate", path)
    expect(status == 0 and not output, f"desktop-file-validate {path}:\n{output}")


def validate_metainfo(path):
    # No network: a build machine need not reach the home page.
    status, output = tool("appstreamcli", "validate", "--no-net", "--strict", path)
    expect(status == 0, f"appstreamcli validate {path}:\n{output}")
    expect(not re.search(r"^[EWI]: ", output, re.M), f"appstreamcli reports issues:\n{output}")


def man_warnings(path):
    # As lintian runs it: any message from groff is a fault of the page.
    result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", str(path)],
                            capture_output=True, text=True,
                            env={"LC_ALL": "C.UTF-8", "MANWIDTH": "80", "PATH": "/usr/bin:/bin"})
    expect(result.returncode == 0 and not result.stderr.strip(), f"man --warnings {path}:\n{result.stderr}")


@check("desktop-entry")
def launcher(args):
    path = args.source / "data" / f"{args.app_id}.desktop"
    validate_desktop_entry(path)
    entry = desktop_entry(path)
    # StartupWMClass is checked against the real window, end to end.
    for key, value in [("Exec", "zedix"), ("Icon", args.app_id), ("Terminal", "false"),
                       ("Categories", "Education;Math;")]:
        expect(entry.get(key) == value, f"{key}={entry.get(key)!r}, expected {value!r}")
    # The whiteboard's action, found by right-clicking the menu entry.
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    expect(entry.get("Actions") == "tableau;tablette;", f"Actions={entry.get('Actions')!r}")
    for key, name, command in [("tableau", "Au tableau (plein écran)", "zedix --plein-ecran"),
                               ("tablette", "Sur tablette (clavier à l'écran)", "zedix --tactile")]:
        group = f"Desktop Action {key}"
        action = parser[group] if parser.has_section(group) else {}
        expect(action.get("Name") == name and action.get("Exec") == command, f"the action {key}: {dict(action)}")
    # The teacher's entry opens the class's report in the browser.
    path = args.source / "data" / f"{args.app_id}.bilan.desktop"
    validate_desktop_entry(path)
    entry = desktop_entry(path)
    for key, value in [("Name", "Bilan de la classe"), ("Exec", "zedix-bilan --ouvrir"), ("Icon", args.app_id),
                       ("Terminal", "false"), ("Categories", "Education;")]:
        expect(entry.get(key) == value, f"{key}={entry.get(key)!r}, expected {value!r}")


@check("metainfo")
def metainfo(args):
    path = args.source / "data" / f"{args.app_id}.metainfo.xml"
    validate_metainfo(path)
    root = ET.parse(path).getroot()
    expect(root.findtext("id") == args.app_id, f"metainfo id {root.findtext('id')!r}")
    expect(root.findtext("launchable") == f"{args.app_id}.desktop", "launchable is not the desktop entry")
    length = root.find("requires/display_length")
    expect(length is not None and length.get("compare") == "ge" and int(length.text) >= 668,
           "the window's 668 pixels are not required of the display")


@check("man-page")
def man_page(args):
    for name, sections in (("zedix.1", ("FILES", "ENVIRONMENT")), ("zedix.fr.1", ("FICHIERS", "ENVIRONNEMENT"))):
        page = args.build / "data" / name
        man_warnings(page)
        text = page.read_text(encoding="utf-8")
        expect(f'"Zedix {args.version}"' in text, f"{name} does not name the version")
        for section in sections:
            expect(f".SH {section}" in text, f"{name} has no {section} section")
    # zedix-bilan's pages, English and French, and each names the other program.
    for name, program in (("zedix.1", "zedix\\-bilan"), ("zedix.fr.1", "zedix\\-bilan"),
                          ("zedix-bilan.1", "zedix"), ("zedix-bilan.fr.1", "zedix")):
        page = args.build / "data" / name
        man_warnings(page)
        text = page.read_text(encoding="utf-8")
        expect(f'"Zedix {args.version}"' in text, f"{name} does not name the version")
        see_also = text.split('.SH "SEE ALSO"' if ".fr." not in name else '.SH "VOIR AUSSI"')[-1]
        expect(f".BR {program} (1)" in see_also, f"{name} does not refer to {program}(1)")
    expect(".SH NAME" in (args.build / "data" / "zedix-bilan.1").read_text(encoding="utf-8"),
           "zedix-bilan.1 is not in English")


@check("versions")
def versions(args):
    """The project's version, the metainfo's latest release and the changelog's
    latest entry must move together."""
    root = ET.parse(args.source / "data" / f"{args.app_id}.metainfo.xml").getroot()
    release = root.find("releases/release")
    expect(release is not None, "no release in the metainfo")
    expect(release.get("version") == args.version,
           f"metainfo's latest release {release.get('version')}, project {args.version}")

    changelog = (args.source / "data" / "package" / "changelog").read_text(encoding="utf-8")
    head = re.match(r"zedix \(([^)]+)\) \S+; urgency=\w+\n", changelog)
    expect(head, "the changelog does not start with a zedix entry")
    expect(head.group(1) == f"{args.version}-{args.release}",
           f"changelog's latest entry {head.group(1)}, package {args.version}-{args.release}")
    status, date = tool("dpkg-parsechangelog", "-l", args.source / "data" / "package" / "changelog",
                        "-S", "Timestamp")
    expect(status == 0, f"dpkg-parsechangelog: {date}")
    changelog_day = subprocess.run(["date", "-u", "-d", f"@{date}", "+%Y-%m-%d"],
                                   capture_output=True, text=True, check=True).stdout.strip()
    expect(release.get("date") == changelog_day,
           f"metainfo's release date {release.get('date')}, changelog's {changelog_day}")


INK = (28, 52, 104)  # the logo's name strip


def icon_faults(path, size):
    """What is wrong with an icon drawn at size pixels: it must be square, the
    logo's tile must fill it (its name strip low on the left) and the ground
    around the tile must stay clear."""
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf

    if path.suffix == ".svg":
        pixbuf = GdkPixbuf.Pixbuf.new_from_file_at_size(str(path), size, size)
    else:
        pixbuf = GdkPixbuf.Pixbuf.new_from_file(str(path))
    if (pixbuf.get_width(), pixbuf.get_height()) != (size, size):
        return [f"{pixbuf.get_width()}x{pixbuf.get_height()}, not {size}x{size}"]
    if not pixbuf.get_has_alpha():
        return ["no transparency"]
    data, stride = pixbuf.get_pixels(), pixbuf.get_rowstride()

    def pixel(fx, fy):
        x, y = min(size - 1, int(fx * size)), min(size - 1, int(fy * size))
        return tuple(data[y * stride + 4 * x:y * stride + 4 * x + 4])

    faults = []
    strip = pixel(0.1, 0.85)
    if strip[3] != 255 or max(abs(a - b) for a, b in zip(strip[:3], INK)) > 24:
        faults.append(f"the name strip is {strip}, not the ink {INK}")
    for corner in ((0, 0), (0.99, 0), (0, 0.99), (0.99, 0.99)):
        if pixel(*corner)[3] > 48:
            faults.append(f"the ground at {corner} is {pixel(*corner)}")
    return faults


@check("staged")
def staged(args):
    """cmake --install into an empty prefix, then what a desktop needs must be there."""
    with tempfile.TemporaryDirectory(prefix="zedix-stage-") as stage:
        usr = Path(stage) / "usr"
        status, output = tool("cmake", "--install", args.build, "--prefix", usr)
        expect(status == 0, f"cmake --install failed:\n{output}")

        desktop = usr / "share" / "applications" / f"{args.app_id}.desktop"
        expect(desktop.is_file(), f"no {desktop}")
        validate_desktop_entry(desktop)
        entry = desktop_entry(desktop)
        expect((usr / "bin" / entry["Exec"].split()[0]).is_file(), f"Exec={entry['Exec']} is not installed")

        metainfo = usr / "share" / "metainfo" / f"{args.app_id}.metainfo.xml"
        root = ET.parse(metainfo).getroot()
        expect((usr / "share" / "applications" / root.findtext("launchable")).is_file(),
               "the metainfo's launchable is not installed")
        binaries = [b.text for b in root.findall("provides/binary")]
        expect(binaries, "the metainfo provides no binary")
        for name in binaries:
            expect((usr / "bin" / name).is_file(), f"provides/binary {name} is not in bin/")

        hicolor = usr / "share" / "icons" / "hicolor"
        sizes = sorted(int(d.name.split("x")[0]) for d in hicolor.iterdir() if d.name != "scalable")
        expect(sizes == [48, 64, 128, 256], f"icon sizes {sizes}")
        icons = [(hicolor / f"{size}x{size}" / "apps" / f"{entry['Icon']}.png", size) for size in sizes]
        # The scalable one as a desktop shows it large, and small.
        svg = hicolor / "scalable" / "apps" / f"{entry['Icon']}.svg"
        icons += [(svg, 512), (svg, 32)]
        for icon, size in icons:
            expect(icon.is_file(), f"no {icon}")
            faults = icon_faults(icon, size)
            expect(not faults, f"{icon} at {size}: " + "; ".join(faults))

        for page in (usr / "share" / "man" / "man1" / "zedix.1.gz", usr / "share" / "man" / "fr" / "man1" / "zedix.1.gz"):
            expect(gzip.decompress(page.read_bytes()).startswith(b".\\\""), f"{page} is not a compressed page")
            man_warnings(page)
        for page, heading in ((usr / "share" / "man" / "man1" / "zedix-bilan.1.gz", b".SH NAME"),
                              (usr / "share" / "man" / "fr" / "man1" / "zedix-bilan.1.gz", b".SH NOM")):
            expect(heading in gzip.decompress(page.read_bytes()), f"{page} is not in its folder's language")
            man_warnings(page)
        bilan = usr / "share" / "applications" / f"{args.app_id}.bilan.desktop"
        validate_desktop_entry(bilan)
        expect((usr / "bin" / desktop_entry(bilan)["Exec"].split()[0]).is_file(), "zedix-bilan is not installed")

        doc = usr / "share" / "doc" / "zedix"
        expect((doc / "copyright").read_text(encoding="utf-8").startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"),
            "copyright is not machine-readable")
        expect(gzip.decompress((doc / "changelog.Debian.gz").read_bytes()).startswith(b"zedix ("),
               "changelog.Debian.gz is not the changelog")

        for path in usr.rglob("*"):
            if path.is_symlink():
                continue
            mode = path.stat().st_mode & 0o7777
            wanted = 0o755 if path.is_dir() or path.parent == usr / "bin" else 0o644
            expect(mode == wanted, f"{path.relative_to(usr)} has mode {mode:o}, not {wanted:o}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=sorted(CHECKS))
    for option in ("source", "build"):
        parser.add_argument(f"--{option}", type=Path, required=True)
    for option in ("app-id", "version", "release"):
        parser.add_argument(f"--{option}", required=True)
    args = parser.parse_args()
    try:
        CHECKS[args.check](args)
    except Failed as failure:
        print(f"{args.check}: {failure}")
        return 1
    print(f"{args.check}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
