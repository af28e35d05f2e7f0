#!/usr/bin/env python3
"""Whole-program measurement of the native Wayland front end on headless sway (pixman renderer),
beside a raw layer-shell client that attaches 16 ready buffers in turn (raw_layer_client), the
floor of what showing the animation costs. Each subject runs alone on a fresh sway, rounds
interleaved: CPU of the subject and of sway, the subject's wake-ups (context switches of all its
threads) and its memory, with the figure's resident memory split by what holds it. Prints a
markdown table and asserts nothing.

    python3 bench/measure_wayland.py BUILD_DIR

Knobs: MEASURE_SECONDS (30), WARMUP_SECONDS (3), ROUNDS (3).
"""

import os
import statistics
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tests" / "wayland"))
BUILD = Path(sys.argv[1] if len(sys.argv) > 1 else REPO / "build").resolve()
os.environ.setdefault("FIGURINE_BIN", str(BUILD / "figurine"))
os.environ.setdefault("FIGURINE_POINTER_CLIENT", str(BUILD / "tests" / "wayland" / "pointer_client"))
from sway import Sway, wait_for  # noqa: E402

SECONDS = float(os.environ.get("MEASURE_SECONDS", 30))
WARMUP = float(os.environ.get("WARMUP_SECONDS", 3))
ROUNDS = int(os.environ.get("ROUNDS", 3))
TICK = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime of all threads


def switches(pid):
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        for line in (task / "status").read_text().splitlines():
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


def rss_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def rss_by_holder(pid):
    """Resident KiB per kind of mapping: Qt's libraries, the other libraries, the frames' shared
    memory, the heap and the rest."""
    groups, current = {}, "other"
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        first = line.split()[0]
        if "-" in first and not first.endswith(":"):
            parts = line.split(maxsplit=5)
            name = parts[5] if len(parts) > 5 else ""
            if "libQt6" in name:
                current = "Qt 6 libraries"
            elif ".so" in name:
                current = "other libraries"
            elif "figurine-frames" in name:
                current = "frames (shared memory)"
            elif name == "[heap]":
                current = "heap"
            elif name.endswith("/figurine"):
                current = "the program's own code"
            else:
                current = "other (anonymous, stacks)"
        elif first == "Rss:":
            groups[current] = groups.get(current, 0) + int(line.split()[1])
    return groups


def measure(subject):
    with Sway() as sway:
        if subject == "figurine":
            prog = sway.start_program("[Position]\nLeft=908\nTop=488\n", env={"XDG_RUNTIME_DIR": str(sway.tmp)})
            prog.shown_at((908, 488))
            proc = prog.proc
        else:
            proc = sway.spawn("raw", [str(BUILD / "bench" / "raw_layer_client"), "908", "488"])
        time.sleep(WARMUP)
        pids = {"subject": proc.pid, "sway": sway.sway.pid}
        before = {k: (cpu_ticks(p), switches(p)) for k, p in pids.items()}
        start = time.monotonic()
        time.sleep(SECONDS)
        elapsed = time.monotonic() - start
        after = {k: (cpu_ticks(p), switches(p)) for k, p in pids.items()}
        result = {f"{k} cpu": 100.0 * (after[k][0] - before[k][0]) / TICK / elapsed for k in pids}
        result["wakeups"] = (after["subject"][1] - before["subject"][1]) / elapsed
        result["rss"] = rss_kib(proc.pid) / 1024
        if subject == "figurine":
            result["holders"] = rss_by_holder(proc.pid)
        return result


def main():
    results = {"figurine": [], "raw": []}
    for round_ in range(ROUNDS):
        for subject in results:
            print(f"round {round_ + 1}/{ROUNDS}: {subject}", file=sys.stderr)
            results[subject].append(measure(subject))
    med = {s: {k: statistics.median(r[k] for r in rs) for k in ("subject cpu", "sway cpu", "wakeups", "rss")}
           for s, rs in results.items()}
    print(f"\nHeadless sway 1.7 (pixman), 158 x 374 at 100 %, {SECONDS:g} s per run, medians of {ROUNDS} "
          "interleaved runs\n")
    print("| subject | its CPU (% of a core) | sway's CPU | wake-ups/s | RSS (MiB) |")
    print("|---|---|---|---|---|")
    names = {"figurine": "figurine (native Wayland)", "raw": "raw layer-shell client (16 ready buffers)"}
    for s, m in med.items():
        print(f"| {names[s]} | {m['subject cpu']:.2f} | {m['sway cpu']:.2f} | {m['wakeups']:.1f} | {m['rss']:.1f} |")
    print(f"\nsway for the figure minus sway for the raw client: "
          f"{med['figurine']['sway cpu'] - med['raw']['sway cpu']:+.2f} % of a core")
    holders = results["figurine"][-1]["holders"]
    print("\n| the figure's resident memory | MiB |")
    print("|---|---|")
    for name, kib in sorted(holders.items(), key=lambda kv: -kv[1]):
        print(f"| {name} | {kib / 1024:.1f} |")


if __name__ == "__main__":
    main()
