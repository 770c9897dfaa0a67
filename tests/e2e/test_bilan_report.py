#!/usr/bin/python3
"""The teacher's report as a teacher meets it: a class of 30 pupils (made here, the
dates counted back from today) whose page answers first who needs help, prints the
"À suivre" block and the table on the first A4 page, draws a legend for every level
it draws, sorts its table on a click and prints the same without script; and the
menu entry "Bilan de la classe", installed, validated and run as a desktop runs it,
writes the page and opens it in the default browser (a stand-in that records what
it is asked to open)."""

import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from html.parser import HTMLParser
from pathlib import Path

from bilan_e2e import BILAN, chromium
from zedix_e2e import ARTIFACTS, BINARY, Image, desktop_entry, main, run, skip, test, wait_until

APP_ID = "org.example.ipv_valbrune.zedix"
LEVELS = {1: (20, 59), 2: (40, 99), 3: (20, 109), 4: (50, 119), 5: (60, 139), 6: (40, 159), 7: (50, 199),
          8: (99, 199)}
TODAY = datetime.date.today()


def line(days_ago, level, points):
    day = TODAY - datetime.timedelta(days=days_ago)
    low, high = LEVELS[level]
    return f"{day.day}-{day.month}-{day.year % 100:02d} -> Niveau {level}. Nombres {low} à {high} : {points} point(s).\n"


def climb(first_day, levels, per_level=3):
    """Games from first_day days ago, a day apart: per_level - 1 weak games at each
    level, then one of 11 points that passes it. Returns (games, the level after)."""
    games, day = [], first_day
    for level in levels:
        for _ in range(per_level - 1):
            games.append((day, level, 6))
            day -= 1
        games.append((day, level, 11))
        day -= 1
    return games, levels[-1] + 1


def make_class(folder):
    """30 pupils, each with what the report must say of them (None: nothing)."""
    pupils = {}
    # Who needs help: struggling at level 2, stuck at level 4, idle for 30 days, never played.
    pupils["Anaïs"] = ([(12, 1, 11)] + [(11 - i, 2, p) for i, p in enumerate([3, 5, 2, 4, 6, 2, 5])], 2)
    pupils["Hugo"] = ([(40 - i, 4, 7) for i in range(18)], 4)
    pupils["Zoé"] = ([(35 - i, 3, 8) for i in range(6)], 3)
    pupils["Emma"] = ([], 1)
    # Who moved up: level 5 two days ago; and who finished every level long ago.
    pupils["Yves"] = ([(9 - i, 4, 8) for i in range(6)] + [(2, 4, 12)], 5)
    games, _ = climb(80, list(range(1, 9)))
    pupils["Maël"] = (games + [(10, 8, 9), (9, 8, 10)], 9)
    # Louise climbs through all 8 levels within her chart: its legend names all 8.
    games, level = climb(30, list(range(1, 9)))
    pupils["Louise"] = (games[:-1] + [(games[-1][0], 8, 8)], 8)
    names = ["Adam", "Alice", "Ambre-Éloïse", "Arthur", "Chloé", "Gabriel", "Inès", "Jade", "Jules", "Léa",
             "Léna", "Léo", "Lina", "Louis", "Lucas", "Manon", "Mia", "Nathan", "Raphaël", "Rose", "Sacha",
             "Tom", "Yann"]
    # The others climb steadily: their last level passed 9 to 12 days ago, one
    # more game since.
    for i, name in enumerate(names):
        top = 1 + i % 6
        games, level = climb(2 * top + 8 + i % 4, list(range(1, top + 1)), per_level=2)
        games.append((games[-1][0] - 1, level, 7))
        pupils[name] = (games, level)
    assert len(pupils) == 30
    for name, (games, level) in pupils.items():
        text = "Ton niveau :\n%d\nTes résultats :\n" % level + "".join(line(*g) for g in games)
        (folder / name).write_text(text, encoding="utf-8")
    return pupils


class Page(HTMLParser):
    """The table's names in order, and for each chart the levels of its bars
    (from their titles) and of its legend."""

    def __init__(self, html):
        super().__init__()
        self.names, self.charts = [], []
        self._cell = self._row = None
        self._in_title = self._in_text = False
        self.feed(html)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "tr" and "data-i" in attrs:
            self._row = []
        elif tag == "td" and self._row is not None:
            self._cell = ""
        elif tag == "svg" and attrs.get("aria-label", "").startswith("Points par partie"):
            self.charts.append({"label": attrs["aria-label"], "bars": set(), "legend": set()})
        elif tag == "title" and self.charts:
            self._in_title = True
        elif tag == "text" and self.charts:
            self._in_text = True

    def handle_endtag(self, tag):
        if tag == "td" and self._cell is not None:
            self._row.append(self._cell)
            self._cell = None
        elif tag == "tr" and self._row is not None:
            self.names.append(self._row[0])
            self._row = None
        elif tag == "title":
            self._in_title = False
        elif tag == "text":
            self._in_text = False

    def handle_data(self, data):
        data = plain_spaces(data)
        if self._cell is not None and self._cell == "":
            self._cell = data  # the name, before any remark under it
        if self._in_title:
            found = re.search(r"niveau (-?\d+)$", data)
            if found:
                self.charts[-1]["bars"].add(int(found.group(1)))
        if self._in_text:
            found = re.fullmatch(r"Niveau (\d+)", data)
            if found:
                self.charts[-1]["legend"].add(int(found.group(1)))


class Scratch:
    def __init__(self, root):
        self.root = root
        self.folder = root / "CM1 B" / "Eleves" / "TAVEX"
        self.folder.mkdir(parents=True)
        self.pupils = make_class(self.folder)
        self.page = root / "bilan.html"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)


def plain_spaces(text):
    """The no-break spaces of French printing read as plain ones."""
    return text.replace("\u00a0", " ").replace("\u202f", " ")


def pdf_of(html, pdf, *flags):
    result = chromium(*flags, "--no-pdf-header-footer", f"--print-to-pdf={pdf}", Path(html).as_uri())
    assert pdf.exists(), f"no PDF: {result.stderr.decode()[-2000:]}"
    return pdf


def pdf_text(pdf, first=None, last=None):
    pages = [] if first is None else ["-f", str(first), "-l", str(last)]
    return subprocess.run(["pdftotext", "-layout", *pages, str(pdf), "-"], capture_output=True, check=True,
                          text=True).stdout


@test
def the_page_says_who_needs_help_first(state):
    result = subprocess.run([str(BILAN), "--html", state.page], cwd=state.root / "CM1 B", capture_output=True,
                            env=dict(os.environ, LC_ALL="fr_FR.UTF-8"), timeout=60)
    assert result.returncode == 0, result.stderr.decode()
    html = state.page.read_text(encoding="utf-8")
    shutil.copy(state.page, ARTIFACTS / "bilan-report.html")
    assert "<h1>Bilan de la classe CM1 B</h1>" in plain_spaces(html), "the class is not named after its folder"
    follow = plain_spaces(html[html.index("<h2>À suivre</h2>"):html.index("<h2>Tableau de la classe</h2>")])
    expected = {"En difficulté (": "Anaïs</span> (3,8 points au niveau 2)",
                "Bloqué·es à un niveau (": "Hugo</span> (18 parties au niveau 4)",
                "Sans partie depuis 14 jours (": "Zoé</span> (30 jours)",
                "Jamais joué (": "Emma</span>",
                "Viennent de réussir un niveau (": "Yves</span> (a réussi le niveau 4 le ",
                "Ont fini les 8 niveaux (": "Maël</span>"}
    for group, entry in expected.items():
        assert group in follow and entry in follow, f"{group!r} / {entry!r} not in the block:\n{follow}"
    assert "Louise</span>" not in follow, follow
    # The terminal's short version names the same pupils.
    table = plain_spaces(subprocess.run([str(BILAN)], cwd=state.root / "CM1 B", capture_output=True, timeout=60,
                                        env=dict(os.environ, LC_ALL="fr_FR.UTF-8", COLUMNS="80")).stdout.decode())
    (ARTIFACTS / "bilan-report-table.txt").write_text(table, encoding="utf-8")
    assert max(len(t) for t in table.splitlines()) <= 80, table
    assert re.search(r"En difficulté \(\d+\) : .*Anaïs", table) and "Hugo" in table.split("Bloqué·es")[1], table


@test
def the_block_and_the_table_print_on_the_first_page(state):
    pdf = pdf_of(state.page, state.root / "bilan.pdf")
    shutil.copy(pdf, ARTIFACTS / "bilan-report.pdf")
    first = pdf_text(pdf, 1, 1)
    assert "À suivre" in first and "Tableau de la classe" in first, first
    missing = [name for name in state.pupils if name not in first]
    assert not missing, f"not on page 1: {missing}"
    assert "Classe (30 élèves)" in first, first
    assert "Points par partie" not in first and "Les parties de chaque élève" not in pdf_text(pdf, 1, 1)
    for width, height in re.findall(rb"/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\]", pdf.read_bytes()):
        assert abs(float(width) - 595.3) < 2 and abs(float(height) - 841.9) < 2, (width, height)
    # The first page as the teacher sees it, for the artefacts.
    subprocess.run(["pdftoppm", "-r", "60", "-f", "1", "-l", "2", "-png", str(pdf),
                    str(ARTIFACTS / "bilan-report-page")], check=True)
    # The table's right border is drawn whole: in a band of rows across the middle
    # of the page, the rightmost ink is a full vertical line.
    image = Image.from_ppm(subprocess.run(["pdftoppm", "-r", "150", "-f", "1", "-l", "1", str(pdf)],
                                          capture_output=True, check=True).stdout)
    band = range(image.height * 5 // 10, image.height * 7 // 10)

    def ink(x, y):
        return min(image.pixel(x, y)) < 200  # the grey of the borders and the text, not the rows' tints

    inked = [x for x in range(image.width) if any(ink(x, y) for y in band)]
    assert inked, "no ink in the middle of page 1"
    border = inked[-1]
    assert all(ink(border, y) for y in band), \
        f"the rightmost ink at x={border} is not the table's border: the border is cut"


@test
def every_chart_has_a_legend_for_every_level_it_draws(state):
    page = Page(state.page.read_text(encoding="utf-8"))
    assert len(page.charts) == 29, f"{len(page.charts)} charts for 29 pupils who played"
    for chart in page.charts:
        assert chart["bars"] and chart["bars"] <= chart["legend"], chart
    louise = next(c for c in page.charts if c["label"].endswith("de Louise"))
    assert louise["legend"] == set(range(1, 9)), louise
    assert any(c["label"] == "Points par partie d'Anaïs" for c in page.charts), [c["label"] for c in page.charts]


@test
def a_click_on_a_heading_sorts_the_table(state):
    html = state.page.read_text(encoding="utf-8")
    order = Page(html).names
    assert order[0] == "Adam" and order[-1] == "Zoé", order  # the entry screen's order
    # A small script of the test clicks the heading "Parties", then once more.
    for clicks, reverse in ((1, False), (2, True)):
        clicked = state.root / f"clic{clicks}.html"
        script = "var th = [...document.querySelectorAll('#tableau th')].find(h => h.textContent === 'Parties');" \
                 + "th.click();" * clicks
        clicked.write_text(html.replace("</body>", f"<script>{script}</script></body>"), encoding="utf-8")
        result = chromium("--dump-dom", clicked.as_uri())
        dom = result.stdout.decode()
        sorted_names = Page(dom).names
        assert sorted(sorted_names) == sorted(order), "rows lost or added by sorting"
        games = {name: sum(1 for _ in (state.folder / name).read_text(encoding="utf-8").splitlines()[3:])
                 for name in order}
        counts = [games[n] for n in sorted_names]
        assert counts == sorted(counts, reverse=reverse), f"{clicks} click(s): {list(zip(sorted_names, counts))}"
        assert sorted_names != order
        assert 'aria-sort="' + ("descending" if reverse else "ascending") + '"' in dom


@test
def the_page_prints_the_same_without_script(state):
    # A browser that runs no script: the same page, with a policy that forbids them.
    html = state.page.read_text(encoding="utf-8")
    blocked = state.root / "sans-script.html"
    blocked.write_text(html.replace("<head>", "<head>\n<meta http-equiv=\"Content-Security-Policy\" "
                                             "content=\"script-src 'none'\">", 1), encoding="utf-8")
    with_script = pdf_text(state.root / "bilan.pdf")
    without = pdf_text(pdf_of(blocked, state.root / "sans-script.pdf"))
    assert with_script == without, "the page prints differently without its script"
    # And the policy did stop the script: no heading was made focusable.
    dom = chromium("--dump-dom", blocked.as_uri()).stdout.decode()
    assert "<th data-nombre=\"\">Parties</th>" in dom and 'tabindex="0"' not in dom, dom[-3000:]


@test
def the_menu_entry_writes_the_page_and_opens_it_in_the_browser(state):
    if shutil.which("gio") is None:
        skip("gio (libglib2.0-bin) is not installed")
    usr = state.root / "usr"
    run("cmake", "--install", BINARY.parent, "--prefix", usr)
    entry_path = usr / "share" / "applications" / f"{APP_ID}.bilan.desktop"
    status = subprocess.run(["desktop-file-validate", str(entry_path)], capture_output=True, text=True)
    assert status.returncode == 0 and not status.stdout.strip(), status.stdout + status.stderr
    entry = desktop_entry(entry_path)
    assert entry["Name"] == "Bilan de la classe" and "Education" in entry["Categories"].split(";"), dict(entry)

    # A home with a class in it, as zedix leaves it when started from the menu, and a
    # stand-in browser: the desktop's handler for text/html, recording what it opens.
    home = state.root / "home"
    shutil.copytree(state.folder, home / "Eleves" / "TAVEX")
    data, config = home / ".local" / "share", home / ".config"
    (data / "applications").mkdir(parents=True)
    config.mkdir()
    opened = state.root / "opened.txt"
    recorder = state.root / "navigateur.py"
    recorder.write_text("import sys\nopen(%r, 'a').write(' '.join(sys.argv[1:]) + '\\n')\n" % str(opened))
    (data / "applications" / "navigateur-test.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Navigateur de test\n"
        f"Exec=/usr/bin/python3 {recorder} %u\nMimeType=text/html;\nNoDisplay=true\n", encoding="utf-8")
    for folder in (config, data / "applications"):
        (folder / "mimeapps.list").write_text("[Default Applications]\ntext/html=navigateur-test.desktop\n")
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(HOME=str(home), XDG_DATA_HOME=str(data), XDG_CONFIG_HOME=str(config),
               XDG_DATA_DIRS=f"{usr / 'share'}:/usr/share", PATH=f"{usr / 'bin'}:{os.environ['PATH']}",
               LC_ALL="fr_FR.UTF-8")
    # As the menu does: the entry launched from the home folder.
    launch = subprocess.run(["gio", "launch", str(entry_path)], cwd=home, env=env, capture_output=True, timeout=60)
    assert launch.returncode == 0, launch.stderr.decode()
    wait_until(lambda: opened.exists() and opened.read_text().strip(), 30, "the browser to be asked")
    asked = opened.read_text().split()[0]  # GIO hands a local file as a path or a file: URI
    page = home / ".cache" / "zedix" / "bilan.html"
    assert asked in (str(page), page.as_uri()), f"opened {asked}, expected {page}"
    text = page.read_text(encoding="utf-8")
    assert "<h1>Bilan de la classe</h1>" in text and "Anaïs" in text, text[:500]
    assert list((home / ".cache" / "zedix").iterdir()) == [page], "files left beside the page"

    # Without a class folder, the browser shows why instead of nothing happening.
    shutil.rmtree(home / "Eleves")
    opened.unlink()
    subprocess.run(["gio", "launch", str(entry_path)], cwd=home, env=env, capture_output=True, timeout=60)
    wait_until(lambda: opened.exists() and opened.read_text().strip(), 30, "the browser to be asked again")
    assert "Le bilan n'a pas pu être fait" in page.read_text(encoding="utf-8")


if __name__ == "__main__":
    if not BILAN.exists():
        print(f"{BILAN} is not built")
        print("0 passed, 1 failed, 0 skipped")
        sys.exit(1)
    ARTIFACTS.mkdir(parents=True, exist_ok=True)
    sys.exit(main(Scratch(Path(tempfile.mkdtemp(prefix="zedix-bilan-report-")))))
