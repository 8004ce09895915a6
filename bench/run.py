#!/usr/bin/env python3
"""Runs every benchmark of the game on a bench build and reports the figures.

    python3 bench/run.py [BUILD_DIR]        (default build/bench; `make bench` does this)

Writes BUILD_DIR/results/*.json, prints the tables and rewrites the tables of
docs/performance.md between their markers. Needs valgrind for the instruction counts.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOC = os.path.join(ROOT, "docs", "performance.md")
BEGIN, END = "<!-- bench-table:begin -->", "<!-- bench-table:end -->"
CALLGRIND_FRAMES = 60
# The loading screen's bar fills in 200 frames at 60 a second.
LOADING_SECONDS = 200 / 60

TARGETS = {
    "build": 1.2,
    "frame": 1.15,
    "allocs": 0,
    "speed": 100,
    "launch": 2,
    "rss_growth": 1 << 20,
    "assets": 15 << 20,
}


def run(cmd, **kw):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    return subprocess.run(cmd, check=True, env=env, **kw)


def google_benchmark(exe, pattern, out):
    run([exe, "--benchmark_filter=" + pattern, "--benchmark_out=" + out,
         "--benchmark_out_format=json", "--benchmark_counters_tabular=false"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        found = {}
        for b in json.load(f)["benchmarks"]:
            kind, name = b["name"].split("/")[:2]
            found.setdefault(kind, {})[name] = b
        return found


def instructions(exe, screen, results):
    out = os.path.join(results, "callgrind.%s.out" % screen)
    run(["valgrind", "--tool=callgrind", "--instr-atstart=no", "--collect-atstart=no",
         "--callgrind-out-file=" + out, exe, "--instructions", screen, str(CALLGRIND_FRAMES)],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # "totals" is what was collected; "summary" counts only the last dump.
    with open(out) as f:
        for line in f:
            m = re.match(r"totals:\s+(\d+)", line)
            if m:
                return int(m.group(1)) / CALLGRIND_FRAMES
    return None


def launch_on_display(exe, results):
    """The launch once more under a real X server (Xvfb, Mesa's GL): there a bare SDL start
    costs what it costs on a desktop, where the dummy driver's costs next to nothing. None
    when Xvfb is not installed."""
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        return None
    number = 90 + os.getpid() % 100
    server = subprocess.Popen([xvfb, ":%d" % number, "-screen", "0", "1280x720x24",
                               "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(50):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                break
            time.sleep(0.1)
        env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   DISPLAY=":%d" % number)
        out = os.path.join(results, "launch_x11.json")
        subprocess.run([exe, "--benchmark_filter=^launch/first_frame", "--benchmark_out=" + out,
                        "--benchmark_out_format=json"],
                       check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out) as f:
            b = json.load(f)["benchmarks"][0]
            return {"ratio": b["ratio"], "subject_ms": b["subject_ms"],
                    "baseline_ms": b["baseline_ms"]}
    finally:
        server.terminate()
        server.wait()


def mark(ok):
    return "yes" if ok else "**no**"


def mb(n):
    return "%.2f MB" % (n / (1 << 20))


def tables(figures):
    screens = figures["screens"]
    lines = [
        "| screen | build / decode | frame / raw SDL | allocs per frame (median, max) "
        "| simulation × real time | instructions per frame (× empty) |",
        "|---|---|---|---|---|---|",
    ]
    for name, s in screens.items():
        cells = [name]
        cells.append("%.2f %s" % (s["build"], "" if s["build"] <= TARGETS["build"] else "✗"))
        cells.append("%.2f %s" % (s["frame"], "" if s["frame"] <= TARGETS["frame"] else "✗"))
        cells.append("%d, %d %s" % (s["allocs_median"], s["allocs_max"],
                                    "" if s["allocs_median"] <= TARGETS["allocs"] else "✗"))
        cells.append("%.0f" % s["speed"] if "speed" in s else "–")
        if s.get("instructions"):
            cells.append("%.0f (%.1f)" % (s["instructions"], s["instructions_ratio"]))
        else:
            cells.append("–")
        lines.append("| " + " | ".join(c.strip() for c in cells) + " |")
    p = figures["process"]
    m = figures["memory"]
    worst = lambda key: max(s[key] for s in screens.values())
    speeds = [s["speed"] for s in screens.values() if "speed" in s]
    lines += [
        "",
        "| figure | measured | target | met |",
        "|---|---|---|---|",
        "| scene build / raw decode, worst | %.2f | ≤ 1.2 | %s |"
        % (worst("build"), mark(worst("build") <= TARGETS["build"])),
        "| steady frame / raw SDL, worst | %.2f | ≤ 1.15 | %s |"
        % (worst("frame"), mark(worst("frame") <= TARGETS["frame"])),
        "| heap allocations per steady frame, worst median (worst single frame) | %d (%d) | 0 | %s |"
        % (worst("allocs_median"), worst("allocs_max"), mark(worst("allocs_median") == 0)),
        "| headless simulation, slowest level | %.0f × | ≥ 100 × | %s |"
        % (min(speeds), mark(min(speeds) >= TARGETS["speed"])),
    ]
    # The target is judged in a window on an X server. SDL's dummy driver opens no window and
    # shows nothing, so its bare start (about a millisecond) is no measure of a launch; that
    # figure is reported beside it.
    x = p.get("launch_x11")
    if x:
        lines.append(
            "| launch to first presented frame, in a window on an X server (Xvfb, Mesa GL) / bare "
            "SDL start and present there | %.2f (%.1f ms / %.1f ms) | ≤ 2 | %s |"
            % (x["ratio"], x["subject_ms"], x["baseline_ms"], mark(x["ratio"] <= TARGETS["launch"])))
    else:
        lines.append("| launch to first presented frame, in a window on an X server | not measured "
                     "(Xvfb is not installed) | ≤ 2 | **no** |")
    lines.append(
        "| the same with SDL's dummy video driver (no window, nothing shown) / bare SDL start "
        "there | %.1f (%.1f ms / %.2f ms) | reported | – |"
        % (p["launch"]["ratio"], p["launch"]["subject_ms"], p["launch"]["baseline_ms"]))
    lines += [
        "| loading scene's preload / bare SDL start | %.1f (%.1f ms / %.2f ms) | ≤ 2 | %s |"
        % (p["preload"]["ratio"], p["preload"]["subject_ms"], p["preload"]["baseline_ms"],
           mark(p["preload"]["ratio"] <= TARGETS["launch"])),
        "| effects decoded behind the loading screen (worker, from the preload's start) "
        "| %.1f ms | within its %.1f s | %s |"
        % (p["preload"]["decoded_ms"], LOADING_SECONDS,
           mark(p["preload"]["decoded_ms"] < LOADING_SECONDS * 1e3)),
        "| peak RSS (biggest level's textures: %s, %s) | %s | reported | – |"
        % (m["biggest_level"], mb(m["biggest_level_texture_bytes"]), mb(m["rss_peak"])),
        "| RSS growth over %d level changes | %s | ≤ 1 MB | %s |"
        % (m["level_changes"], mb(m["rss_growth"]), mark(m["rss_growth"] <= TARGETS["rss_growth"])),
        "| built asset tree | %s | ≤ 15 MB | %s |"
        % (mb(m["asset_tree_bytes"]), mark(m["asset_tree_bytes"] <= TARGETS["assets"])),
        "| music opened for streaming / effects decoded at loading (decoded again on replay) "
        "| %d / %d (%d) | once | %s |"
        % (m["music_loads"], m["effect_loads"], m["sound_reloads"], mark(m["sound_reloads"] == 0)),
        "| sounds first decoded when played (not in the loading list) | %s | – | – |"
        % (m["loaded_late"] or "none"),
        "| RSS taken by loading every sound (effects decoded %s; music whole would be %s) | %s | "
        "≪ music whole | %s |"
        % (mb(m["effect_decoded_bytes"]), mb(m["music_decoded_whole_bytes"]),
           mb(m["sound_preload_rss_growth"]),
           mark(m["sound_preload_rss_growth"] < m["music_decoded_whole_bytes"] / 2)),
    ]
    return "\n".join(lines)


def rewrite_doc(table, stamp):
    if not os.path.exists(DOC):
        return
    with open(DOC) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        print("docs/performance.md has no table markers; left alone", file=sys.stderr)
        return
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(DOC, "w") as f:
        f.write(head + BEGIN + "\n" + stamp + "\n\n" + table + "\n" + END + tail)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bench"))
    exe = os.path.join(build, "bench", "qb_bench")
    results = os.path.join(build, "results")
    os.makedirs(results, exist_ok=True)
    started = time.time()

    per_screen = google_benchmark(exe, "^(build|frame|simulation)/",
                                  os.path.join(results, "benchmarks.json"))
    process = google_benchmark(exe, "^launch/", os.path.join(results, "launch.json"))["launch"]
    out = run([exe, "--memory", "200"], capture_output=True, text=True).stdout
    memory = json.loads(out.strip().splitlines()[-1])

    screens = {}
    for name, b in per_screen["build"].items():
        f = per_screen["frame"][name]
        screens[name] = {"build": b["ratio"], "frame": f["ratio"],
                         "allocs_median": f["allocs_worst"], "allocs_max": f["allocs_worst"]}
    for name, b in per_screen.get("simulation", {}).items():
        screens[name]["speed"] = b["speed"]
    if shutil.which("valgrind"):
        empty = instructions(exe, "empty", results)
        for name in per_screen.get("simulation", {}):
            ir = instructions(exe, name, results)
            if ir and empty:
                screens[name]["instructions"] = ir
                screens[name]["instructions_ratio"] = ir / empty
        memory["empty_frame_instructions"] = empty

    figures = {
        "screens": screens,
        "process": {k: {"ratio": v["ratio"], "subject_ms": v["subject_ms"],
                        "baseline_ms": v["baseline_ms"], "decoded_ms": v.get("decoded_ms")}
                    for k, v in
                    (("launch", process["first_frame"]), ("preload", process["preload"]))},
        "memory": memory,
    }
    x11 = launch_on_display(exe, results)
    if x11:
        figures["process"]["launch_x11"] = x11
    figures["seconds"] = round(time.time() - started)
    with open(os.path.join(results, "summary.json"), "w") as f:
        json.dump(figures, f, indent=2)
    table = tables(figures)
    print(table)
    stamp = "Last run: %s, %d s for the benchmarks (an empty frame is %.0f instructions)." % (
        time.strftime("%Y-%m-%d"), figures["seconds"], memory.get("empty_frame_instructions") or 0)
    print("\n" + stamp)
    rewrite_doc(table, stamp)


if __name__ == "__main__":
    main()
