"""What the launcher tests need around the e2e harness: a sound server with a recorded null sink,
a recording xdg-open, and the program's dialogs.

    with SoundServer(tmp) as sound, LauncherDesktop(sound=sound) as desk:
        prog = desk.start_program()
        with sound.recording() as rec:
            desk.double_click(*prog.to_screen(*GRIP))
        rec.bursts()        # one (start, end) in seconds per click heard
        desk.opened()       # the argument lists xdg-open was called with

The sound server is a private PulseAudio started with DISPLAY unset and reached by the program through
PULSE_SERVER; its only sink is a null sink named "test", whose monitor is what a recording hears,
bit for bit (no resampling, full volume).
"""

import array
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from harness import START_TIMEOUT, TIMEOUT, Desktop, HarnessError, Started, _terminate, wait_for  # noqa: E402

RATE, CHANNELS = 44100, 2
WINDOW = 0.005  # seconds per RMS window when looking for bursts


class SoundServer(Started):
    """A private PulseAudio daemon with one null sink "test", its socket in a private runtime folder."""

    SINK = "test"

    def __init__(self):
        self.tmp = None
        self.proc = None
        self._log = None

    @property
    def socket(self):
        return self.tmp / "run" / "pulse" / "native"

    @property
    def server(self):
        """The PULSE_SERVER value that reaches this daemon."""
        return f"unix:{self.socket}"

    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "PULSE_SERVER",
                                                                "DBUS_SESSION_BUS_ADDRESS")}
        env.update(HOME=str(self.tmp / "home"), XDG_RUNTIME_DIR=str(self.tmp / "run"),
                   XDG_CONFIG_HOME=str(self.tmp / "home" / ".config"), PULSE_SERVER=self.server)
        return env

    def _start(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="figurine-sound-"))
        for name in ("home", "run"):
            (self.tmp / name).mkdir(mode=0o700)
        self._log = open(self.tmp / "pulseaudio.log", "wb")
        env = self.env()
        del env["PULSE_SERVER"]
        # -n: no default script, so nothing but the two modules below (no hardware, no X11, no
        # suspend on idle). Running as root prints a warning and works; no cookie is needed.
        # norewinds: a sink that rewinds to start a new sound at once has already handed that
        # stretch to its monitor, so a recording would miss the first 0-10 ms of each sound.
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             "--use-pid-file=false", "--log-target=stderr",
             "-L", "module-native-protocol-unix auth-anonymous=1",
             "-L", f"module-null-sink sink_name={self.SINK} rate={RATE} channels={CHANNELS} norewinds=1"],
            env=env, stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log, start_new_session=True)
        wait_for(lambda: self._alive() and self.pactl("info", check=False) is not None, START_TIMEOUT,
                 "pulseaudio to answer")
        self.pactl("set-default-sink", self.SINK)

    def _alive(self):
        if self.proc.poll() is not None:
            raise HarnessError("pulseaudio ended: " + (self.tmp / "pulseaudio.log").read_text(errors="replace"))
        return True

    def pactl(self, *argv, check=True):
        r = subprocess.run(["pactl", *argv], env=self.env(), stdin=subprocess.DEVNULL, capture_output=True,
                           text=True, timeout=TIMEOUT)
        if r.returncode != 0:
            if check:
                raise HarnessError(f"pactl {' '.join(argv)} failed: {r.stderr.strip()}")
            return None
        return r.stdout

    def samples(self):
        """Names of the samples in the server's cache."""
        return [line.split("\t")[1] for line in (self.pactl("list", "short", "samples") or "").splitlines()
                if "\t" in line]

    def recording(self):
        return Recording(self)

    def close(self):
        if self.proc:
            _terminate(self.proc)
            self.proc = None
        if self._log:
            self._log.close()
            self._log = None
        if self.tmp and not os.environ.get("FIGURINE_E2E_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)


class Recording:
    """What the null sink plays while the block runs: parec on its monitor, as 16-bit stereo PCM."""

    def __init__(self, sound):
        self.sound = sound
        fd, path = tempfile.mkstemp(prefix="rec-", suffix=".raw", dir=sound.tmp)
        os.close(fd)
        self.path = Path(path)
        self.proc = None
        self._read, self._levels = 0, []

    def __enter__(self):
        self._file = open(self.path, "wb")
        self.proc = subprocess.Popen(["parec", "-d", f"{SoundServer.SINK}.monitor", "--format=s16le",
                                      f"--rate={RATE}", f"--channels={CHANNELS}", "--latency-msec=10"],
                                     env=self.sound.env(), stdin=subprocess.DEVNULL, stdout=self._file,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        # Recording has begun once the monitor delivers data (silence).
        wait_for(lambda: self.proc.poll() is None and self.path.stat().st_size >= 4 * RATE // 20, TIMEOUT,
                 "parec to deliver data")
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.proc:
            _terminate(self.proc)
            self.proc = None
            self._file.close()

    def wait_bursts(self, count, timeout=TIMEOUT):
        """Wait until at least count bursts have been recorded and return them all."""
        return wait_for(lambda: len(b := self.bursts()) >= count and b, timeout,
                        f"{count} click bursts in the recording")

    def copies(self, pcm):
        """How many times the recording holds exactly these PCM bytes (frame-aligned)."""
        data, count, at = self.path.read_bytes(), 0, 0
        while (at := data.find(pcm, at)) >= 0:
            if at % (2 * CHANNELS) == 0:
                count += 1
                at += len(pcm)
            else:
                at += 1
        return count

    def bursts(self):
        """The bursts recorded so far (see bursts()); the file is read on from where the last call
        stopped."""
        step = 2 * CHANNELS * int(RATE * WINDOW)
        with open(self.path, "rb") as f:
            f.seek(self._read)
            data = f.read()
        whole = len(data) - len(data) % step
        self._levels += levels(data[:whole])
        self._read += whole
        return runs_above(self._levels)


def levels(pcm_bytes):
    """RMS of each WINDOW-second window of 16-bit stereo PCM, on a 0..1 scale."""
    pcm = array.array("h")
    pcm.frombytes(pcm_bytes[:len(pcm_bytes) - len(pcm_bytes) % (2 * CHANNELS)])
    step = int(RATE * WINDOW) * CHANNELS
    return [math.sqrt(sum(v * v for v in pcm[i:i + step]) / step) / 32768.0
            for i in range(0, len(pcm) - step + 1, step)]


def bursts(pcm_bytes):
    """[(start, end, peak)] of the sounds in 16-bit stereo PCM: runs of windows louder than -40 dBFS,
    start and end in seconds, peak the loudest window's RMS (0..1)."""
    return runs_above(levels(pcm_bytes))


def runs_above(window_levels, threshold=0.01, gap=0.05):
    """Runs of windows louder than threshold; runs less than gap seconds apart count as one."""
    runs = []
    for i, level in enumerate(window_levels):
        if level > threshold:
            if runs and i - runs[-1][1] <= gap / WINDOW:
                runs[-1][1] = i + 1
                runs[-1][2] = max(runs[-1][2], level)
            else:
                runs.append([i, i + 1, level])
    return [(a * WINDOW, b * WINDOW, peak) for a, b, peak in runs]


def wav_pcm(path):
    """The PCM frames of a 16-bit stereo WAVE file at RATE."""
    import wave
    with wave.open(str(path)) as w:
        if (w.getnchannels(), w.getframerate(), w.getsampwidth()) != (CHANNELS, RATE, 2):
            raise HarnessError(f"{path}: not 16-bit stereo at {RATE} Hz")
        return w.readframes(w.getnframes())


XDG_OPEN = """#!{python}
# Records each call as one JSON line: its argument list.
import json, sys
with open({log!r}, "a") as f:
    f.write(json.dumps(sys.argv[1:]) + "\\n")
"""


class LauncherDesktop(Desktop):
    """A Desktop whose programs find a recording xdg-open first on PATH and reach the given sound
    server (or, with sound=None, the PULSE_SERVER given, or none at all)."""

    def __init__(self, sound=None, pulse_server=None, **kwargs):
        super().__init__(**kwargs)
        self.sound = sound
        self.pulse_server = sound.server if sound else pulse_server
        self.bin = None

    def _start(self):
        super()._start()
        bin_dir = self.tmp / "bin"  # the temporary folder's name has no spaces
        bin_dir.mkdir()
        self.xdg_open_log = self.tmp / "xdg-open.calls"
        tool = bin_dir / "xdg-open"
        tool.write_text(XDG_OPEN.format(python=sys.executable, log=str(self.xdg_open_log)))
        tool.chmod(0o755)
        self.bin = bin_dir

    def client_env(self, **extra):
        env = super().client_env(**extra)
        if self.bin:
            env["PATH"] = f"{self.bin}{os.pathsep}{env.get('PATH', '/usr/bin:/bin')}"
        if self.pulse_server:
            env["PULSE_SERVER"] = self.pulse_server
        return env

    def opened(self):
        """The argument lists of the xdg-open calls so far."""
        try:
            return [json.loads(line) for line in self.xdg_open_log.read_text().splitlines()]
        except FileNotFoundError:
            return []

    def type_text(self, text, delay_ms=30):
        self.x("xdotool", "type", "--delay", str(delay_ms), text)

    def dialogs_of(self, prog):
        """Viewable top-level windows of the program other than the figure: {window: title}."""
        found = {}
        for wid, override in self.windows_of(prog.pid):
            if not override and wid != prog.window:
                name = self.property(wid, "_NET_WM_NAME") or self.property(wid, "WM_NAME") or [""]
                found[wid] = name[0]
        return found
