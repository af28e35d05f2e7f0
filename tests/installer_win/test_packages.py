"""The Windows packages: the MSI read with msiinfo, then installed, started and uninstalled under Wine on a
private Xvfb display with openbox, checked where a user finds its traces (files, Start menu, registry);
the zip beside it, and the version the program names itself with."""

import getpass
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from hashlib import sha256
from pathlib import Path

sys.path[:0] = [str(Path(__file__).resolve().parent.parent / "e2e_wine")]
from wine_desktop import (BACKGROUND, DESKTOP, DESKTOP_RGB, GRIP, RUN_KEY, START_TIMEOUT, TIMEOUT,  # noqa: E402
                          HarnessError, WineDesktop, WineProgram, inside, wait_for)

UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
INSTALLED = rf"C:\users\{getpass.getuser()}\AppData\Local\Programs\Figurine"
RUN_DATA = rf'"{INSTALLED}\figurine.exe"'  # what the installed program registers


def package(variable):
    path = os.environ.get(variable)
    if not path or not Path(path).is_file():
        raise HarnessError(f"no package at ${variable} ({path!r}): the build makes it where wixl is installed")
    return Path(path)


def msiinfo(*argv):
    return subprocess.run(["msiinfo", *argv], capture_output=True, text=True, check=True).stdout


def msi_property(msi, name):
    for line in msiinfo("export", str(msi), "Property").splitlines():
        key, _, value = line.partition("\t")
        if key == name:
            return value
    raise HarnessError(f"{msi} has no property {name}")


class InstallerDesktop(WineDesktop):
    """A Wine desktop whose shell links stay in the prefix: winemenubuilder would copy the Start menu
    into the Linux user's menus and icons."""

    WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}

    def wine_env(self):
        return {**super().wine_env(), **self.WINE_ENV}

    def to_unix(self, windows_path):
        drive, _, rest = windows_path.partition(":\\")
        assert drive.upper() == "C", windows_path
        return self.prefix / "drive_c" / Path(*rest.split("\\"))

    def msiexec(self, action, msi):
        """msiexec /i or /x without a user interface; its exit status (0: done)."""
        r = subprocess.run(["wine", "msiexec", action, "Z:" + str(msi).replace("/", "\\"), "/qn"],
                           env=self.client_env(**self.wine_env()), stdin=subprocess.DEVNULL, capture_output=True,
                           text=True, timeout=120)
        return r.returncode

    def has_key(self, key):
        return subprocess.run(["wine", "reg", "query", key], env=self.client_env(**self.wine_env()),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30).returncode == 0

    def uninstall_entries(self, product_code):
        """The Apps & Features entries of the product: per user, or where Wine keeps every product's."""
        return [root for root in ("HKCU", "HKLM") if self.has_key(rf"{root}\{UNINSTALL_KEY}\{product_code}")]

    def start_installed(self):
        exe = self.to_unix(INSTALLED + r"\figurine.exe")
        proc = self.spawn("installed", ["wine", INSTALLED + r"\figurine.exe"], env=self.client_env(**self.wine_env()))
        prog = WineProgram(self, proc, exe, self.tmp / "installed.log")
        try:
            prog.window = wait_for(prog._find_window, START_TIMEOUT, "the window of the installed figurine.exe")
            wait_for(lambda: self.viewable(prog.window), START_TIMEOUT, "the installed program's window to be viewable")
        except HarnessError as e:
            raise HarnessError(f"{e}\nprogram output:\n{prog.output()}") from None
        return prog


class MsiTables(unittest.TestCase):

    def test_the_package_has_its_tables_and_asks_for_no_administrator(self):
        msi = package("FIGURINE_MSI")
        tables = set(msiinfo("tables", str(msi)).split())
        self.assertLessEqual({"File", "Component", "Directory", "Feature", "Shortcut", "Registry", "RemoveFile",
                              "CustomAction", "InstallExecuteSequence", "Property", "Icon", "Media"}, tables)
        summary = dict(line.split(": ", 1) for line in msiinfo("suminfo", str(msi)).splitlines() if ": " in line)
        self.assertEqual(summary["Template"], "x64;1033")
        # Word count bit 8: no elevated rights needed, so Windows starts it without a UAC prompt.
        self.assertTrue(int(summary["Source"].split()[0]) & 8, summary["Source"])
        self.assertEqual(msi_property(msi, "ProductName"), "Figurine")


class MsiUnderWine(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.msi = package("FIGURINE_MSI")
        cls.product_code = msi_property(cls.msi, "ProductCode")
        # A prefix booted for these tests alone: the build's shared one is in use by the unit tests,
        # which ctest runs at the same time.
        boot = Path(tempfile.mkdtemp(prefix="figurine-msi-"))
        cls.addClassCleanup(shutil.rmtree, boot, ignore_errors=True)
        env = {**os.environ, **InstallerDesktop.WINE_ENV, "WINEPREFIX": str(boot / "wineprefix")}
        env.pop("DISPLAY", None)
        subprocess.run(["wineboot", "-i"], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=300,
                       check=True)
        subprocess.run(["wineserver", "-w"], env=env, timeout=300, check=True)
        os.environ["FIGURINE_WINEPREFIX"] = env["WINEPREFIX"]
        cls.desk = cls.enterClassContext(InstallerDesktop(wm=True))
        cls.desk.desktop_backdrop(DESKTOP)

    def setUp(self):
        self.folder = self.desk.to_unix(INSTALLED)
        self.shortcut = self.desk.app_data() / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Figurine.lnk"
        self.addCleanup(self.desk.wine, "reg", "delete", RUN_KEY, "/v", "figurine.exe", "/f", check=False)
        self.addCleanup(self.desk.msiexec, "/x", self.msi)

    def install(self):
        self.assertEqual(self.desk.msiexec("/i", self.msi), 0)
        # The same files as the zip's, but its README.
        with zipfile.ZipFile(package("FIGURINE_ZIP")) as z:
            zipped = {Path(name).name: sha256(z.read(name)).hexdigest() for name in z.namelist() if not name.endswith("/")}
        del zipped["README.txt"]
        self.assertEqual({p.name: sha256(p.read_bytes()).hexdigest() for p in self.folder.iterdir()}, zipped)
        self.assertIn((INSTALLED + r"\figurine.exe").encode(), self.shortcut.read_bytes(), "the shortcut's target")
        self.assertNotEqual(self.desk.uninstall_entries(self.product_code), [], "an entry in Apps & Features")


    def test_install_start_exit_and_uninstall(self):
        self.install()
        prog = self.desk.start_installed()
        wait_for(lambda: inside(self.desk.shape(prog.window)[1], GRIP), TIMEOUT, f"a frame that covers {GRIP}")

        def colour_at(point):
            x, y = prog.to_screen(*point)
            return self.desk.grab(x, y, 1, 1).pixel(x, y)
        wait_for(lambda: colour_at(BACKGROUND) == DESKTOP_RGB, TIMEOUT, "the desktop to show around the figure")
        self.assertNotEqual(colour_at(GRIP), DESKTOP_RGB, "the figure is drawn")
        prog.close_request()
        self.assertEqual(prog.wait_exit(), 0)
        self.assertEqual(self.desk.run_value("figurine.exe"), ("REG_SZ", RUN_DATA), "autostart is on by default")
        settings = prog.settings()
        self.assertIn("[AutoRun]\nValue=1\n", settings)

        self.assertEqual(self.desk.msiexec("/x", self.msi), 0)
        self.assertFalse(self.folder.exists(), "the program's folder goes")
        self.assertFalse(self.shortcut.exists(), "the Start menu shortcut goes")
        self.assertIsNone(self.desk.run_value("figurine.exe"), "the Run value goes with the program")
        self.assertEqual(self.desk.uninstall_entries(self.product_code), [])
        self.assertFalse(self.desk.has_key(r"HKCU\Software\Figurine"), "nothing of the installer's stays in HKCU")
        self.assertEqual(prog.settings(), settings, "the user's settings stay")

    def test_uninstall_leaves_the_run_value_of_another_copy(self):
        other = r'"C:\Tools\figurine.exe"'  # a copy from the zip registers itself under the same name
        self.install()
        self.desk.wine("reg", "add", RUN_KEY, "/v", "figurine.exe", "/d", other, "/f")
        self.assertEqual(self.desk.msiexec("/x", self.msi), 0)
        self.assertFalse(self.folder.exists())
        self.assertEqual(self.desk.run_value("figurine.exe"), ("REG_SZ", other))


class Zip(unittest.TestCase):

    def test_the_zip_holds_the_program_its_licence_and_a_readme_in_one_folder(self):
        with zipfile.ZipFile(package("FIGURINE_ZIP")) as z:
            files = {name for name in z.namelist() if not name.endswith("/")} - {"Figurine/user-guide.html"}
        self.assertEqual(files, {"Figurine/figurine.exe", "Figurine/LICENSE.txt", "Figurine/README.txt"})

    def test_the_program_names_itself_with_the_installers_version(self):
        with zipfile.ZipFile(package("FIGURINE_ZIP")) as z:
            text = z.read("Figurine/figurine.exe").decode("utf-16-le", errors="replace")
        # The version resource's strings: UTF-16 keys, each followed by its value after NUL padding.
        found = {key: m.group(1) for key in ("ProductName", "FileVersion", "ProductVersion", "LegalCopyright")
                 if (m := re.search(key + "\x00+([^\x00]+)", text))}
        version = msi_property(package("FIGURINE_MSI"), "ProductVersion")
        self.assertEqual(found, {"ProductName": "Figurine", "FileVersion": version, "ProductVersion": version,
                                 "LegalCopyright": "Copyright (c) 2026 Figurine authors"})


if __name__ == "__main__":
    unittest.main()
