"""The Debian package: built by cpack from the build folder, checked by Debian's own tools, its
files unpacked into a scratch root and that program started on a private Xvfb display. As root
on a machine without the package (a fresh CI machine), it is also installed for real with apt,
started, and removed again, leaving none of its files."""

import fcntl
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
sys.path.insert(0, str(HERE.parent / "e2e_menu"))
from command_line import check_command_line  # noqa: E402
from harness import wait_for  # noqa: E402
from menu_desktop import MenuTest  # noqa: E402

BUILD = Path(os.environ.get("FIGURINE_BUILD_DIR") or HERE.parent.parent / "build-test")
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
FILES = {
    "usr/bin/figurine",
    "usr/share/applications/figurine.desktop",
    "usr/share/metainfo/org.example.figurine.metainfo.xml",
    "usr/share/man/man1/figurine.1.gz",
    "usr/share/doc/figurine/copyright",
    "usr/share/doc/figurine/changelog.gz",
    "usr/share/doc/figurine/user-guide.html",
    "usr/share/icons/hicolor/scalable/apps/figurine.svg",
    *(f"usr/share/icons/hicolor/{n}x{n}/apps/figurine.png" for n in ICON_SIZES),
}
APT_LOCK = Path("/run/lock/figurine-package-test.lock")  # one real install at a time on a machine

work = deb = root = None


def setUpModule():
    global work, deb, root
    work = Path(tempfile.mkdtemp(prefix="package-test-", dir=BUILD))
    built = subprocess.run(["cpack", "-G", "DEB", "-B", str(work), "--config", str(BUILD / "CPackConfig.cmake")],
                           capture_output=True, text=True)
    if built.returncode != 0:
        raise AssertionError(f"cpack failed:\n{built.stdout}\n{built.stderr}")
    debs = list(work.glob("figurine_*_amd64.deb"))
    assert len(debs) == 1, debs
    deb = debs[0]
    root = work / "root"
    subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)


def tearDownModule():
    if work is not None:
        shutil.rmtree(work, ignore_errors=True)


def field(name):
    return subprocess.run(["dpkg-deb", "-f", str(deb), name], capture_output=True, text=True, check=True).stdout.strip()


def listing():
    """{path: (mode, owner)} of every file in the package (directories left out)."""
    out = subprocess.run(["dpkg-deb", "-c", str(deb)], capture_output=True, text=True, check=True).stdout
    files = {}
    for line in out.splitlines():
        mode, owner, *_, path = line.split()
        if not mode.startswith("d"):
            files[path.removeprefix("./")] = (mode, owner)
    return files


class PackageContentsTest(unittest.TestCase):
    def test_every_file_is_in_its_place_owned_by_root(self):
        files = listing()
        self.assertEqual(set(files), FILES)
        for path, (mode, owner) in files.items():
            self.assertEqual(owner, "root/root", path)
            self.assertEqual(mode, "-rwxr-xr-x" if path.startswith("usr/bin/") else "-rw-r--r--", path)
        version = field("Version")
        self.assertEqual(deb.name, f"figurine_{version}_amd64.deb")
        self.assertEqual(field("Architecture"), "amd64")

    def test_dependencies_come_from_the_binary_and_name_what_it_loads_at_run_time(self):
        depends = [d.split()[0] for d in field("Depends").split(", ")]
        for package in ("libc6", "libqt6widgets6", "libqt6gui6", "libxcb-shape0", "libpulse0",
                        "qt6-qpa-plugins", "xdg-utils"):
            self.assertIn(package, depends)

    def test_lintian_finds_no_error(self):
        # lintian leaves a scratch file of its own in TMPDIR: keep it in the work folder.
        out = subprocess.run(["lintian", str(deb)], capture_output=True, text=True, env={**os.environ, "TMPDIR": str(work)})
        errors = [line for line in out.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], out.stdout + out.stderr)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)  # it fails on errors only

    def test_metainfo_desktop_entry_and_man_page_pass_their_checkers(self):
        metainfo = root / "usr/share/metainfo/org.example.figurine.metainfo.xml"
        check = subprocess.run(["appstreamcli", "validate", "--no-net", str(metainfo)], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        text = metainfo.read_text()
        self.assertIn(f'<release version="{field("Version")}"', text)
        self.assertRegex(text, r"<screenshot type=\"default\">\s*<caption>[^<]+</caption>\s*<image>https://")
        check = subprocess.run(["desktop-file-validate", str(root / "usr/share/applications/figurine.desktop")],
                               capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout), (0, ""), check.stderr)
        page = subprocess.run(["man", "--warnings", "-l", str(root / "usr/share/man/man1/figurine.1.gz")],
                              capture_output=True, text=True, env={**os.environ, "MANWIDTH": "80", "MANPAGER": "cat",
                                                                    "LC_ALL": "C.UTF-8"})
        self.assertEqual((page.returncode, page.stderr), (0, ""))
        for part in ("figurine - an animated figure", "--front-end=NAME", "FIGURINE_FRONT_END",
                     "~/.config/figurine.ini", "EXIT STATUS"):
            self.assertIn(part, page.stdout)

    def test_copyright_changelog_and_guide_carry_the_licence_and_the_version(self):
        licence = (HERE.parent.parent / "LICENSE").read_text()
        copyright_text = (root / "usr/share/doc/figurine/copyright").read_text()
        self.assertIn("Copyright: 2026 Figurine authors\n", copyright_text)
        body = licence.split("\n\n", 2)[2]  # the text after the title and the copyright line
        unfolded = re.sub(r"\n \.?", "\n", copyright_text.split("License: Expat\n", 1)[1])
        self.assertEqual(unfolded.split(), body.split())
        changelog = gzip.decompress((root / "usr/share/doc/figurine/changelog.gz").read_bytes()).decode()
        self.assertTrue(changelog.startswith(f"figurine ({field('Version')}) "), changelog)
        guide = (root / "usr/share/doc/figurine/user-guide.html").read_text()
        self.assertIn('<h2 id="licence">Licence</h2>', guide)
        self.assertIn("Copyright (c) 2026 Figurine authors", guide)
        self.assertNotIn('src="docs/', guide, "pictures are embedded")


class InstalledProgramTest(MenuTest):
    """The packaged program on openbox: it comes up, and "About..." opens the guide installed
    beside it."""

    def start_installed(self, binary):
        prog = self.desk.start_program(binary=binary)
        self.addCleanup(self.stop, prog)
        self.settled(prog)
        self.drawn(prog)
        return prog

    def check_comes_up_and_opens_its_guide(self, binary, guide):
        prog = self.start_installed(binary)
        calls = len(self.desk.opened())
        self.choose(prog, "About...")
        wait_for(lambda: len(self.desk.opened()) > calls, what="a call of xdg-open")
        self.assertEqual(self.desk.opened()[calls:], [[guide.as_uri()]])
        self.assertTrue(prog.running())

    def test_the_unpacked_program(self):
        home = work / "home"
        home.mkdir(exist_ok=True)
        check_command_line(self, root / "usr/bin/figurine", home)
        self.check_comes_up_and_opens_its_guide(root / "usr/bin/figurine", root / "usr/share/doc/figurine/user-guide.html")

    def test_installed_with_apt_and_removed_without_a_trace(self):
        if os.geteuid() != 0 or not shutil.which("apt-get"):
            self.skipTest("a real install needs root")
        APT_LOCK.parent.mkdir(parents=True, exist_ok=True)
        with open(APT_LOCK, "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            installed = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "figurine"], capture_output=True, text=True)
            if "installed" in installed.stdout or Path("/usr/bin/figurine").exists():
                self.skipTest("figurine is installed on this machine already: not touching it")
            apt = ["apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "--no-install-recommends"]
            env = {**os.environ, "DEBIAN_FRONTEND": "noninteractive"}
            try:
                done = subprocess.run([*apt, "install", str(deb)], capture_output=True, text=True, env=env)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                check_command_line(self, Path("/usr/bin/figurine"), work / "home")
                self.check_comes_up_and_opens_its_guide("/usr/bin/figurine",
                                                        Path("/usr/share/doc/figurine/user-guide.html"))
            finally:
                done = subprocess.run([*apt, "remove", "figurine"], capture_output=True, text=True, env=env)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                left = sorted(p for p in FILES if Path("/", p).exists())
                subprocess.run(["dpkg", "--purge", "figurine"], capture_output=True, env=env)
            self.assertEqual(left, [], "files of the package left after apt remove")


if __name__ == "__main__":
    unittest.main()
