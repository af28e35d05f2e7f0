#!/usr/bin/env bash
# Whole-program measurements of figurine on private X desktops (Xvfb + openbox, with and
# without xcompmgr): CPU of the program, of the X server and of the compositor, memory,
# start-up time and context-menu latency, each beside a bare Qt window as the floor.
# It prints a markdown table (also written to out/measurements.md) and asserts nothing.
#
#   bench/measure_program.sh BUILD_DIR      (BUILD_DIR holds figurine and bench/bare_window)
#
# Environment knobs: MEASURE_SECONDS (30), WARMUP_SECONDS (3), RUNS (5), ROUNDS (3: rounds of
# the four CPU conditions, medians reported), MEASURE_SEQUENTIAL=1 runs the four CPU conditions
# one after another instead of side by side, MEASURE_CPU_ONLY=1 skips start-up and menu times,
# MEASURE_KEEP=1 keeps the scratch folder (logs of every process).
set -euo pipefail

BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
FIGURE=$BUILD/figurine
BARE=$BUILD/bench/bare_window
RAW=$BUILD/bench/raw_x11_client  # optional: the floor, when it was built
SECONDS_PER_WINDOW=${MEASURE_SECONDS:-30}
WARMUP=${WARMUP_SECONDS:-3}
RUNS=${RUNS:-5}
ROUNDS=${ROUNDS:-3}
for tool in Xvfb openbox xcompmgr xdotool xwininfo xprop python3; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done
[[ -x $FIGURE && -x $BARE ]] || { echo "build figurine and bare_window in $BUILD first" >&2; exit 2; }
[[ -x $RAW ]] || echo "no $RAW: measuring without the raw client's floor" >&2

WORK=$(mktemp -d "${TMPDIR:-/tmp}/figurine-measure.XXXXXX")
RESULTS=$WORK/results
mkdir -p "$RESULTS"
: >"$WORK/pids"

note() { echo "[$(date +%T)] $*" >&2; }

# Every process this script starts is listed here, so the exit path ends exactly those.
# Each line is "PID start-time", so a PID the system has since given to another process is left alone.
started_at() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20; }
remember() { echo "$1 $(started_at "$1")" >>"$WORK/pids"; }

ours() { [[ -n $2 && $(started_at "$1") == "$2" ]]; }

alive_ours() {
  local pid start
  while read -r pid start; do ours "$pid" "$start" && echo "$pid"; done <"$WORK/pids"
  true
}

cleanup() {
  local pid left
  for pid in $(alive_ours | tac); do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in {1..40}; do left=$(alive_ours); [[ -z $left ]] && break; sleep 0.05; done
  for pid in $left; do kill -KILL "$pid" 2>/dev/null || true; done
  [[ -n $left ]] && sleep 0.2
  if [[ -n ${MEASURE_KEEP:-} ]]; then
    echo "scratch folder kept: $WORK" >&2
  else
    for _ in 1 2 3; do rm -rf "$WORK" 2>/dev/null && break; sleep 0.2; done
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# wait_until SECONDS COMMAND...: poll every 20 ms until COMMAND succeeds.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || { note "timed out waiting for: $*"; return 1; }
    sleep 0.02
  done
}

# The timed loops, /proc sampling and the report, in Python for its clock and arithmetic.
cat >"$WORK/probe.py" <<'PYTHON'
import json, os, re, signal, statistics, subprocess, sys, time

def x(*argv):
    return subprocess.run(argv, capture_output=True, text=True).stdout

def visible(classname):
    return x("xdotool", "search", "--onlyvisible", "--classname", f"^{classname}$").split()

def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, all threads

def memory(pid):
    with open(f"/proc/{pid}/status") as f:
        kb = {k: int(v.split()[0]) for k, v in (l.split(":", 1) for l in f) if k in ("VmRSS", "VmHWM")}
    return kb["VmRSS"] / 1024, kb["VmHWM"] / 1024

def switches(pid):
    """Context switches of every thread of the process so far: each is a wake-up or a preemption."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                total += sum(int(l.split()[1]) for l in f if "ctxt_switches" in l)
        except FileNotFoundError:
            pass
    return total

def cpu(seconds, prefix, *named):
    """CPU of each name=pid over the window as % of one core; wake-ups a second and memory of the
    first at the end."""
    pids = dict(n.split("=") for n in named)
    first = next(iter(pids.values()))
    hz = os.sysconf("SC_CLK_TCK")
    t0, before, woken = time.monotonic(), {n: ticks(p) for n, p in pids.items()}, switches(first)
    time.sleep(float(seconds))
    t1, after, woken = time.monotonic(), {n: ticks(p) for n, p in pids.items()}, switches(first) - woken
    for n in pids:
        print(f"{prefix}.{n}.cpu={100 * (after[n] - before[n]) / hz / (t1 - t0):.3f}")
    rss, hwm = memory(first)
    print(f"{prefix}.rss={rss:.1f}\n{prefix}.hwm={hwm:.1f}\n{prefix}.wakeups={woken / (t1 - t0):.2f}")

def shape_extent(wid):
    """Width x height of the window's bounding shape, None while it has no shape at all."""
    m = re.search(r"Window shape extents:\s+(\d+)x(\d+)", x("xwininfo", "-id", wid, "-shape"))
    return (int(m[1]), int(m[2])) if m else None

def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()

def start(prefix, pidfile, classname, frame, *argv):
    """Start argv; time to its window being viewable and (frame) to its shape being non-empty."""
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(f"/proc/{proc.pid}/stat") as f:
        started = f.read().rsplit(")", 1)[1].split()[19]
    with open(pidfile, "a") as f:
        f.write(f"{proc.pid} {started}\n")
    wid = mapped = drawn = None
    try:
        while time.monotonic() - t0 < 20 and proc.poll() is None:
            if wid is None:
                found = visible(classname)
                if found:
                    wid, mapped = found[0], time.monotonic() - t0
            if wid is not None:
                if frame != "frame":
                    break
                extent = shape_extent(wid)
                if extent and extent[0] > 0 and extent[1] > 0:
                    drawn = time.monotonic() - t0
                    break
    finally:
        stop(proc)
    print(f"{prefix}.map={1000 * mapped:.1f}" if mapped else f"{prefix}.map=nan")
    if frame == "frame":
        print(f"{prefix}.frame={1000 * drawn:.1f}" if drawn else f"{prefix}.frame=nan")

def menu(prefix, runs, classname):
    """Right-click the figure's body as a person would; time from the release to the popup mapped."""
    figure = visible(classname)[0]
    geo = dict(l.split("=") for l in x("xdotool", "getwindowgeometry", "--shell", figure).split())
    x("xdotool", "mousemove", str(int(geo["X"]) + 79), str(int(geo["Y"]) + 210))
    time.sleep(0.25)
    for run in range(int(runs)):
        x("xdotool", "mousedown", "3")
        time.sleep(0.25)
        t0 = time.monotonic()
        x("xdotool", "mouseup", "3")
        t1 = time.monotonic()
        popup = None
        while time.monotonic() - t0 < 5 and not popup:
            popup = [w for w in visible(classname) if w != figure]
        t2 = time.monotonic()
        override = popup and "Override Redirect State: yes" in x("xwininfo", "-id", popup[0])
        print(f"{prefix}.{run}.open={1000 * (t2 - t0):.1f}" if override else f"{prefix}.{run}.open=nan")
        print(f"{prefix}.{run}.release_cmd={1000 * (t1 - t0):.1f}")
        x("xdotool", "key", "Escape")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and len(visible(classname)) > 1:
            time.sleep(0.02)
        time.sleep(0.5)

if __name__ == "__main__":
    globals()[sys.argv[1]](*sys.argv[2:])
PYTHON
probe() { python3 "$WORK/probe.py" "$@"; }

# start_desktop DIR COMPOSITOR(0|1): Xvfb on a display number it picks itself, openbox, and
# xcompmgr if asked; each waited for. Prints the display name.
start_desktop() {
  local dir=$1 compositor=$2 display
  mkdir -p "$dir"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/Xvfb.log" 2>&1 &
  echo $! >"$dir/Xvfb.pid"; remember $!
  wait_until 15 grep -q . "$dir/display"
  display=":$(head -n1 "$dir/display")"
  private_env "$dir/session" "$display"
  "${PRIVATE_ENV[@]}" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  echo $! >"$dir/openbox.pid"; remember $!
  wait_until 15 bash -c "DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"
  if ((compositor)); then
    "${PRIVATE_ENV[@]}" xcompmgr >"$dir/xcompmgr.log" 2>&1 &
    echo $! >"$dir/xcompmgr.pid"; remember $!
    # xcompmgr names its selection window just before it takes _NET_WM_CM_S0.
    wait_until 15 bash -c "DISPLAY=$display xwininfo -root -children | grep -q '\"xcompmgr\"'"
    sleep 0.2
  fi
  echo "$display"
}

stop_desktop() {
  local name
  for name in xcompmgr openbox Xvfb; do
    [[ -f $1/$name.pid ]] && kill -TERM "$(cat "$1/$name.pid")" 2>/dev/null
  done
  return 0
}

# private_env DIR DISPLAY: sets PRIVATE_ENV to an env(1) prefix with a fresh HOME and XDG folders
# under DIR and nothing of the caller's session (no Wayland, D-Bus, session manager or sound
# server). env execs the program, so $! after "${PRIVATE_ENV[@]}" prog & is the program's PID.
private_env() {
  local dir=$1 display=$2
  mkdir -p "$dir"/{home,config,data,cache,runtime,state}
  chmod 700 "$dir/runtime"
  PRIVATE_ENV=(env -u WAYLAND_DISPLAY -u XAUTHORITY -u SESSION_MANAGER -u DBUS_SESSION_BUS_ADDRESS
    -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM -u PULSE_SERVER -u XDG_CONFIG_DIRS -u XDG_DATA_DIRS
    DISPLAY="$display" HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
    XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime" XDG_STATE_HOME="$dir/state")
}

# A settings file with every key the program keeps; the figure stands well inside the screen.
prepared_settings() {
  printf '[Execute]\nValue=...\n[Position]\nLeft=400\nTop=150\n[WindStyle]\nOnTop=1\n[Transparent]\nValue=255\n'
  printf '[Reflect]\nValue=0\n[Scale]\nValue=%s\n[AutoRun]\nValue=0\n' "$1"
}

has_window() { DISPLAY=$1 xdotool search --onlyvisible --classname "^$2\$" >/dev/null; }
window_of() { DISPLAY=$1 xdotool search --onlyvisible --classname "^$2\$" | head -n1; }

# steady_cpu DIR DISPLAY PREFIX CLASS COMMAND...: start the program, wait for its window and the
# warm-up, sample CPU and memory over the window, stop it.
steady_cpu() {
  local dir=$1 display=$2 prefix=$3 class=$4; shift 4
  local pid wid named
  private_env "$dir/$prefix" "$display"
  "${PRIVATE_ENV[@]}" "$@" >"$dir/$prefix.log" 2>&1 &
  pid=$!; remember "$pid"
  wait_until 20 has_window "$display" "$class"
  sleep "$WARMUP"
  wid=$(window_of "$display" "$class")
  # How the figure is cut out, read from the window and its frame.
  local parent
  parent=$(DISPLAY=$display xwininfo -id "$wid" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  echo "$prefix.cut=$(python3 - "$REPO/tests/e2e" "$display" "$wid" "$parent" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import x11
windows = [int(w, 0) for w in sys.argv[3:] if w]
print("ARGB + input shape" if x11.cut_by_alpha(sys.argv[2], windows) else "bounding shape")
PY
)"
  named=("program=$pid" "xvfb=$(cat "$dir/Xvfb.pid")" "openbox=$(cat "$dir/openbox.pid")")
  [[ -f $dir/xcompmgr.pid ]] && named+=("xcompmgr=$(cat "$dir/xcompmgr.pid")")
  probe cpu "$SECONDS_PER_WINDOW" "$prefix" "${named[@]}"
  kill -TERM "$pid"; wait "$pid" || true
}

# cpu_condition COMPOSITOR SCALE ROUND: one desktop; the figure, the bare window of the same size,
# then the raw xcb client showing the same frames (where it was built).
cpu_condition() {
  local compositor=$1 scale=$2 dir=$WORK/cpu-$1-$2-$3 display key=r$3.c$1.s$2
  display=$(start_desktop "$dir" "$compositor")
  mkdir -p "$dir/$key.figure/config"
  prepared_settings "$scale" >"$dir/$key.figure/config/figurine.ini"
  steady_cpu "$dir" "$display" "$key.figure" figurine "$FIGURE"
  steady_cpu "$dir" "$display" "$key.bare" bare_window "$BARE" $((158 * scale)) $((374 * scale))
  if [[ -x $RAW ]]; then
    steady_cpu "$dir" "$display" "$key.raw" raw_x11_client "$RAW" 400 150 "$scale" \
      "$( ((compositor)) && echo input || echo bounding)"
  fi
  stop_desktop "$dir"
}

# Start-up: window mapped (figure and bare window) and first frame (empty vs prepared settings).
startup_times() {
  local dir=$WORK/startup display run
  display=$(start_desktop "$dir" 0)
  # One discarded start of each, so every measured start finds the libraries in the page cache.
  timed_start "$dir/warm-b" "$display" warm.b bare_window map "$BARE" >/dev/null
  timed_start "$dir/warm-f" "$display" warm.f figurine frame "$FIGURE" >/dev/null
  for ((run = 0; run < RUNS; run++)); do
    timed_start "$dir/b$run" "$display" "start.bare.$run" bare_window map "$BARE"
    timed_start "$dir/e$run" "$display" "start.empty.$run" figurine frame "$FIGURE"
    mkdir -p "$dir/p$run/config"
    prepared_settings 1 >"$dir/p$run/config/figurine.ini"
    timed_start "$dir/p$run" "$display" "start.prepared.$run" figurine frame "$FIGURE"
  done
  stop_desktop "$dir"
}

# timed_start DIR DISPLAY PREFIX CLASS map|frame COMMAND...: one start, timed by the probe.
timed_start() {
  local dir=$1 display=$2; shift 2
  private_env "$dir" "$display"
  DISPLAY=$display probe start "$1" "$WORK/pids" "$2" "$3" "${PRIVATE_ENV[@]}" "${@:4}"
}

# Context menu, on a desktop without and with a compositor, the figure at 100%.
menu_times() {
  local compositor=$1 dir=$WORK/menu-$1 display pid
  display=$(start_desktop "$dir" "$compositor")
  mkdir -p "$dir/f/config"
  prepared_settings 1 >"$dir/f/config/figurine.ini"
  private_env "$dir/f" "$display"
  "${PRIVATE_ENV[@]}" "$FIGURE" >"$dir/f.log" 2>&1 &
  pid=$!; remember "$pid"
  wait_until 20 has_window "$display" figurine
  sleep 1.5  # past the compositor check, as after any start
  DISPLAY=$display probe menu "menu.c$compositor" "$RUNS" figurine
  kill -TERM "$pid"; wait "$pid" || true
  stop_desktop "$dir"
}

started=$(date +%s)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
conditions=("0 1" "0 2" "1 1" "1 2")
for ((round = 0; round < ROUNDS; round++)); do
  if [[ -n ${MEASURE_SEQUENTIAL:-} ]]; then
    for c in "${conditions[@]}"; do
      note "round $((round + 1)) of $ROUNDS: CPU and memory, compositor/scale $c"
      cpu_condition $c "$round" >"$RESULTS/cpu-${c// /-}-$round.txt"
    done
  else
    # Separate X servers on a many-core machine: the conditions do not share a process.
    note "round $((round + 1)) of $ROUNDS: CPU and memory, four conditions side by side, $((2 * (SECONDS_PER_WINDOW + WARMUP + 1))) s"
    jobs_started=()
    for c in "${conditions[@]}"; do
      cpu_condition $c "$round" >"$RESULTS/cpu-${c// /-}-$round.txt" &
      jobs_started+=($!)
    done
    for job in "${jobs_started[@]}"; do wait "$job"; done
  fi
done
if [[ -z ${MEASURE_CPU_ONLY:-} ]]; then
  note "start-up times, $RUNS starts each"
  startup_times >"$RESULTS/startup.txt"
  note "context menu, $RUNS openings without and with a compositor"
  menu_times 0 >"$RESULTS/menu-0.txt"
  menu_times 1 >"$RESULTS/menu-1.txt"
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

mkdir -p "$REPO/out"
cat "$RESULTS"/*.txt >"$WORK/all.txt"
python3 - "$WORK/all.txt" <<PYTHON | tee "$REPO/out/measurements.md"
import math, statistics, sys
v = {}
for line in open(sys.argv[1]):
    key, _, value = line.rstrip("\n").partition("=")
    try:
        v[key] = float(value)
    except ValueError:
        v[key] = value

def f(x, digits=2):
    return "n/a" if x is None or (isinstance(x, float) and math.isnan(x)) else f"{x:.{digits}f}"

def runs(prefix, field):
    xs = [v.get(f"{prefix}.{i}.{field}", math.nan) for i in range($RUNS)]
    good = [x for x in xs if not math.isnan(x)]
    return (statistics.median(good) if good else math.nan), xs

print("# Figurine: whole-program measurements\n")
print("- commit: \`$(git -C "$REPO" rev-parse --short HEAD)\`$(git -C "$REPO" diff --quiet HEAD -- . 2>/dev/null || echo ' (working tree has changes)'), measured $(date -u +'%Y-%m-%d %H:%M UTC')")
print("- machine: $(nproc) cores, load average $load_before before, $load_after after; $(uname -r)")
print("- desktops: Xvfb 1920x1080x24 + openbox, without and with xcompmgr; private HOME/XDG; no sound server")
print("- CPU: (utime+stime) delta from /proc/PID/stat over ${SECONDS_PER_WINDOW} s after ${WARMUP} s of warm-up, % of one core;"
      " $( [[ -n ${MEASURE_SEQUENTIAL:-} ]] && echo 'conditions one after another' || echo 'the four conditions side by side, each on its own X server')")
print("- targets are printed beside the figures; nothing here passes or fails\n")

def med(key):
    """Median over the rounds; None where no round has the value."""
    xs = [v[f"r{r}.{key}"] for r in range($ROUNDS) if isinstance(v.get(f"r{r}.{key}"), float)]
    return statistics.median(xs) if xs else None

def each(key):
    return " ".join(f(v.get(f"r{r}.{key}")) for r in range($ROUNDS))

def minus(a, b):
    return a - b if a is not None and b is not None else None

# (compositor, scale, key prefix, desktop name) of the four conditions
CONDITIONS = [(c, s, f"c{c}.s{s}", "xcompmgr" if c else "none") for c in (0, 1) for s in (1, 2)]

def subject_totals(k, comp, subject):
    """Each round's subject + X server + compositor, the last two less what they spend on the bare window."""
    totals = []
    for r in range($ROUNDS):
        g = lambda key: v.get(f"r{r}.{k}.{key}") if isinstance(v.get(f"r{r}.{k}.{key}"), float) else None
        parts = [g(f"{subject}.program.cpu"), minus(g(f"{subject}.xvfb.cpu"), g("bare.xvfb.cpu"))]
        if comp:
            parts.append(minus(g(f"{subject}.xcompmgr.cpu"), g("bare.xcompmgr.cpu")))
        totals.append(sum(parts) if None not in parts else None)
    good = [t for t in totals if t is not None]
    return (statistics.median(good) if good else None), totals

print(f"## CPU, % of one core (median of $ROUNDS rounds)\n")
print("| desktop | scale | figure | bare window | Xvfb, figure | Xvfb, bare window | X server caused by figure | xcompmgr caused by figure | openbox, figure | figure + X server + compositor | each round | target | figure cut out by |")
print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
total_targets = {(0, 1): "<= 0.8", (1, 1): "<= 0.6", (1, 2): "<= 1.2"}
for c, s, k, desktop in CONDITIONS:
    comp = c == 1
    # Each round's total, then their median (the parts' medians need not add up to it).
    total, totals = subject_totals(k, comp, "figure")
    print(f"| {desktop} | {100 * s}% | {f(med(f'{k}.figure.program.cpu'))} | "
          f"{f(med(f'{k}.bare.program.cpu'))} | {f(med(f'{k}.figure.xvfb.cpu'))} | {f(med(f'{k}.bare.xvfb.cpu'))} | "
          f"{f(minus(med(f'{k}.figure.xvfb.cpu'), med(f'{k}.bare.xvfb.cpu')))} | "
          f"{f(minus(med(f'{k}.figure.xcompmgr.cpu'), med(f'{k}.bare.xcompmgr.cpu'))) if comp else '-'} | "
          f"{f(med(f'{k}.figure.openbox.cpu'))} | {f(total)} | {' '.join(f(t) for t in totals)} | "
          f"{total_targets.get((c, s), '-')} | {v.get(f'r0.{k}.figure.cut', 'n/a')} |")

if any(key.endswith(".raw.program.cpu") for key in v):
    print("\n## The floor: a raw xcb client showing the same frames (bench/raw_x11_client), % of one core\n")
    print("| desktop | scale | raw client | X server caused by it | xcompmgr caused by it | raw + X server + compositor | each round | figure's total | target | raw client cut out by |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for c, s, k, desktop in CONDITIONS:
        comp = c == 1
        raw, raw_rounds = subject_totals(k, comp, "raw")
        figure, _ = subject_totals(k, comp, "figure")
        print(f"| {desktop} | {100 * s}% | {f(med(f'{k}.raw.program.cpu'))} | "
              f"{f(minus(med(f'{k}.raw.xvfb.cpu'), med(f'{k}.bare.xvfb.cpu')))} | "
              f"{f(minus(med(f'{k}.raw.xcompmgr.cpu'), med(f'{k}.bare.xcompmgr.cpu'))) if comp else '-'} | "
              f"{f(raw)} | {' '.join(f(t) for t in raw_rounds)} | {f(figure)} | {total_targets.get((c, s), '-')} | "
              f"{v.get(f'r0.{k}.raw.cut', 'n/a')} |")

print(f"\n## Wake-ups of the program, a second (context switches of all its threads; median of $ROUNDS rounds)\n")
print("| desktop | scale | figure | each round | target | bare window |")
print("|---|---|---|---|---|---|")
for c, s, k, desktop in CONDITIONS:
    print(f"| {desktop} | {100 * s}% | {f(med(f'{k}.figure.wakeups'), 1)} | "
          f"{each(f'{k}.figure.wakeups')} | <= 16 | {f(med(f'{k}.bare.wakeups'), 1)} |")

print(f"\n## Memory, MiB (VmRSS at the end of the window; VmHWM = peak; median of $ROUNDS rounds)\n")
print("| desktop | scale | figure RSS | figure peak | target | bare window RSS | bare window peak |")
print("|---|---|---|---|---|---|---|")
for c, s, k, desktop in CONDITIONS:
    print(f"| {desktop} | {100 * s}% | {f(med(f'{k}.figure.rss'), 1)} | {f(med(f'{k}.figure.hwm'), 1)} | "
          f"<= {28.6 if s == 1 else 29.4} | {f(med(f'{k}.bare.rss'), 1)} | {f(med(f'{k}.bare.hwm'), 1)} |")

if "start.bare.0.map" in v:  # not with MEASURE_CPU_ONLY
    print(f"\n## Start-up, ms from process start (median of $RUNS; no compositor)\n")
    print("| measure | median | each start | target |")
    print("|---|---|---|---|")
    bare, bare_all = runs("start.bare", "map")
    rows = [("first window mapped, bare window", bare, bare_all, "-")]
    for name, label in (("empty", "empty settings folder"), ("prepared", "prepared settings file")):
        m, xs = runs(f"start.{name}", "map")
        rows.append((f"first window mapped, figure, {label}", m, xs, f"<= 1.3 x bare = {f(1.3 * bare, 0)}"))
    for name, label in (("empty", "empty settings folder"), ("prepared", "prepared settings file")):
        m, xs = runs(f"start.{name}", "frame")
        rows.append((f"first frame, figure, {label}", m, xs, "-"))
    for label, m, xs, target in rows:
        print(f"| {label} | {f(m, 0)} | {' '.join(f(x, 0) for x in xs)} | {target} |")

    print(f"\n## Context menu, ms from the right-button release to the popup mapped (median of $RUNS)\n")
    print("| desktop | median | each opening | of which: the release command itself | target |")
    print("|---|---|---|---|---|")
    for c in (0, 1):
        m, xs = runs(f"menu.c{c}", "open")
        r, _ = runs(f"menu.c{c}", "release_cmd")
        print(f"| {'xcompmgr' if c else 'none'} | {f(m, 0)} | {' '.join(f(x, 0) for x in xs)} | {f(r, 0)} | <= 100 |")

print("""
## How

- Wake-ups: voluntary and involuntary context switches of all the program's threads over the window
  (/proc/PID/task/*/status), a second.
- X server caused by figure = Xvfb's CPU with the figure running minus Xvfb's CPU with the bare window
  of the same size, on the same X server, measured one after the other.
- The raw client (bench/raw_x11_client) shows the figure's own 16 frames from a plain poll() loop: each
  tick one copy of the changed box and the pose as a shape of its window and frame. Under a compositor a
  32-bit window and the pose as its input shape, as the figure; without one a window of the screen's depth
  and the pose as its bounding shape, the least the X server can be asked to do for a cut-out figure.
- The bare window is bench/bare_window: a frameless Qt Widgets window, 158x374 (316x748 at 200%), no drawing.
- First window mapped: the first time \`xdotool search --onlyvisible --classname\` finds the window (the
  window manager has mapped it, so it is viewable); polled back to back, a few ms per poll.
- First frame: the first time the window's X bounding shape is non-empty. Without a compositor the program
  cuts the figure out with that shape and sets it with every presented frame; before the first frame it is
  empty, so nothing of the window can be seen.
- One discarded start of each program precedes the timed starts (libraries in the page cache).
- Context menu: pointer on the figure's body (79, 210), right press, 0.25 s, release; timed from launching
  \`xdotool mouseup 3\` (so it includes that command's own start, in its own column) until an override-redirect
  window of the program other than the figure is viewable; Escape closes it before the next opening.
""")
PYTHON
note "done in $(($(date +%s) - started)) s; table in $REPO/out/measurements.md"
