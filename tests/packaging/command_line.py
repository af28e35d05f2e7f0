"""The program's command line, checked on any copy of the binary: the build's or an installed one."""

import os
import subprocess
from pathlib import Path

USAGE_START = "Usage: figurine [OPTION]...\n"
NO_DISPLAY = "figurine: cannot reach a display: {why}; set DISPLAY or WAYLAND_DISPLAY\n"


def free_display():
    """An X display number nobody serves: no socket and no lock file."""
    for n in range(4000, 4100):
        if not Path(f"/tmp/.X11-unix/X{n}").exists() and not Path(f"/tmp/.X{n}-lock").exists():
            return f":{n}"
    raise RuntimeError("no free display number between 4000 and 4099")


def run(binary, args, home, **env):
    """Runs the binary with a private HOME and no display but what env gives; (status, out, err)."""
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "FIGURINE_FRONT_END", "XDG_CONFIG_HOME")}
    done = subprocess.run([str(binary), *args], env={**base, "HOME": str(home), **env}, capture_output=True,
                          text=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def check_command_line(test, binary, home):
    """The answers to --help, --version, an unknown option and a missing display, as exit status,
    standard output and standard error."""
    status, out, err = run(binary, ["--help"], home)
    test.assertEqual((status, err), (0, ""))
    test.assertTrue(out.startswith(USAGE_START), out)
    for part in ("--version", "--front-end=NAME", "FIGURINE_FRONT_END",
                 f"Settings file: {home}/.config/figurine.ini\n"):
        test.assertIn(part, out)
    test.assertEqual(run(binary, ["-h"], home), (0, out, ""))

    status, out, err = run(binary, ["--version"], home)
    test.assertEqual((status, err), (0, ""))
    test.assertRegex(out, r"^figurine \d+\.\d+\.\d+\nCopyright \(c\) 2026 Figurine authors\. MIT licence\.\n$")

    usage = run(binary, ["--help"], home)[1]
    refused = [
        (["--verbose"], {}, "figurine: unknown option '--verbose'\n"),
        (["notes.txt"], {}, "figurine: unexpected argument 'notes.txt'\n"),
        (["--front-end=gtk"], {}, "figurine: --front-end: unknown front end 'gtk' (auto, qt or wayland)\n"),
        ([], {"FIGURINE_FRONT_END": "x11"},
         "figurine: FIGURINE_FRONT_END: unknown front end 'x11' (auto, qt or wayland)\n"),
    ]
    for args, env, line in refused:
        with test.subTest(args=args, env=env):
            test.assertEqual(run(binary, args, home, **env), (2, "", line + usage))

    display = free_display()
    runtime = home / "run"
    runtime.mkdir(mode=0o700, exist_ok=True)
    unreachable = [
        ({}, "neither DISPLAY nor WAYLAND_DISPLAY is set"),
        ({"DISPLAY": display},
         f"the X server at DISPLAY={display} does not answer or refuses the connection"),
        ({"WAYLAND_DISPLAY": "wayland-figurine-none", "XDG_RUNTIME_DIR": str(runtime)},
         f"no Wayland compositor at {runtime}/wayland-figurine-none (No such file or directory)"),
        ({"WAYLAND_DISPLAY": "wayland-0"}, "WAYLAND_DISPLAY=wayland-0 but XDG_RUNTIME_DIR is not set"),
    ]
    for env, why in unreachable:
        with test.subTest(env=env):
            base_env = {"XDG_RUNTIME_DIR": ""} if "XDG_RUNTIME_DIR" not in env else {}
            test.assertEqual(run(binary, [], home, **{**base_env, **env}), (1, "", NO_DISPLAY.format(why=why)))
    test.assertFalse((home / ".config" / "figurine.ini").exists(), "nothing was saved without a window")
