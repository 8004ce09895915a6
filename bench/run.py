#!/usr/bin/env python3
"""Runs every benchmark of the game on a bench build and reports the figures.

    python3 bench/run.py [BUILD_DIR]        (default build/bench; `make bench` does this)

Writes BUILD_DIR/results/*.json, prints the tables and rewrites the tables of
docs/performance.md between their markers. Needs valgrind for the instruction counts and Xvfb for
the figures taken in a window (launch, level change, memory).

Exits with an error, after printing what it has, when a measured screen left during its
measurement or did not tick every frame it was asked to, or a level change did not arrive at its
level: such figures measure something else.
"""
import contextlib
import json
import os
import re
import shutil
import statistics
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
    "frame": 1.15,      # frame / raw SDL: the guard
    "full_copy": 2.5,   # frame / one opaque full-window copy
    "overdraw": 1.5,
    "allocs": 0,
    "speed": 100,
    "hitch": 2,
    "launch": 2,
    "memory": 1.5,      # the game's own memory / (biggest level's pictures + decoded effects)
    "rss_growth": 1 << 20,
    "assets": 15 << 20,
}


def run(cmd, **kw):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    env.update(kw.pop("env", {}))
    return subprocess.run(cmd, check=True, env=env, **kw)


def google_benchmark(exe, pattern, out, env=None):
    run([exe, "--benchmark_filter=" + pattern, "--benchmark_out=" + out,
         "--benchmark_out_format=json", "--benchmark_counters_tabular=false"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env or {})
    with open(out) as f:
        found = {}
        for b in json.load(f)["benchmarks"]:
            kind, name = b["name"].split("/")[:2]
            found.setdefault(kind, {})[name] = b
        return found


def json_lines(cmd, env=None):
    out = run(cmd, capture_output=True, text=True, env=env or {}).stdout
    return [json.loads(l) for l in out.splitlines() if l.startswith("{")]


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


@contextlib.contextmanager
def x_server():
    """An X server (Xvfb, with Mesa's GL) for the figures taken in a window: there a window and
    its renderer cost what they cost on a desktop. Yields the environment to run under it, or
    None when Xvfb is not installed."""
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        yield None
        return
    number = 90 + os.getpid() % 100
    server = subprocess.Popen([xvfb, ":%d" % number, "-screen", "0", "1280x720x24",
                               "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(50):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                break
            time.sleep(0.1)
        yield {"SDL_VIDEODRIVER": "x11", "DISPLAY": ":%d" % number}
    finally:
        server.terminate()
        server.wait()


def launch_in_window(exe, results, env):
    out = os.path.join(results, "launch_x11.json")
    run([exe, "--benchmark_filter=^launch/first_frame", "--benchmark_out=" + out,
         "--benchmark_out_format=json"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        env=env)
    with open(out) as f:
        b = json.load(f)["benchmarks"][0]
        return {"ratio": b["ratio"], "subject_ms": b["subject_ms"],
                "baseline_ms": b["baseline_ms"]}


def mark(ok):
    return "yes" if ok else "**no**"


def mb(n):
    return "%.2f MB" % (n / (1 << 20))


def flag(ok):
    return "" if ok else " ✗"


def tables(figures):
    screens = figures["screens"]
    changes = figures.get("changes", {})
    lines = [
        "| screen | build / decode | frame / full copy | overdraw (worst frame) | frame / raw SDL "
        "| allocations, worst frame (frames allocating of judged) | change hitch: software, "
        "window | simulation × real time | instructions per frame (× empty) |",
        "|---|---|---|---|---|---|---|---|---|",
    ]
    for name, s in screens.items():
        cells = [name]
        cells.append("%.2f%s" % (s["build"], flag(s["build"] <= TARGETS["build"])))
        cells.append("%.2f%s" % (s["full_copy"], flag(s["full_copy"] <= TARGETS["full_copy"])))
        cells.append("%.2f (%.2f)%s" % (s["overdraw"], s["overdraw_worst"],
                                        flag(s["overdraw"] <= TARGETS["overdraw"])))
        cells.append("%.2f%s" % (s["frame"], flag(s["frame"] <= TARGETS["frame"])))
        allocs = "%d (%d of %d)%s" % (s["allocs_worst"], s["frames_allocating"],
                                      s["frames_judged"],
                                      flag(s["allocs_worst"] <= TARGETS["allocs"]))
        if s.get("allocs_at_change"):
            allocs += "; %d at its change of screen" % s["allocs_at_change"]
        cells.append(allocs)
        c = changes.get(name)
        if c:
            parts = []
            for path in ("software", "window"):
                if path in c:
                    parts.append("%.2f%s" % (c[path]["ratio"],
                                             flag(c[path]["ratio"] <= TARGETS["hitch"])))
                else:
                    parts.append("–")
            cells.append(", ".join(parts))
        else:
            cells.append("–")
        cells.append("%.0f" % s["speed"] if "speed" in s else "–")
        if s.get("instructions"):
            cells.append("%.0f (%.1f)" % (s["instructions"], s["instructions_ratio"]))
        else:
            cells.append("–")
        lines.append("| " + " | ".join(cells) + " |")

    p = figures["process"]
    m = figures["memory"]
    worst = lambda key: max(s[key] for s in screens.values())
    count = lambda key, goal: sum(1 for s in screens.values() if s[key] <= goal)
    n = len(screens)
    speeds = [s["speed"] for s in screens.values() if "speed" in s]
    changing = [s.get("allocs_at_change", 0) for s in screens.values()]
    lines += [
        "",
        "| figure | measured | target | met |",
        "|---|---|---|---|",
        "| scene build (pictures decoded) / raw decode, worst | %.2f | ≤ 1.2 | %s |"
        % (worst("build"), mark(worst("build") <= TARGETS["build"])),
        "| overdraw: window-fills a steady frame writes, worst screen | %.2f (%d of %d screens "
        "within) | ≤ 1.5 | %s |"
        % (worst("overdraw"), count("overdraw", TARGETS["overdraw"]), n,
           mark(worst("overdraw") <= TARGETS["overdraw"])),
        "| steady frame / one opaque full-window copy, worst screen | %.2f (%d of %d screens "
        "within) | ≤ 2.5 | %s |"
        % (worst("full_copy"), count("full_copy", TARGETS["full_copy"]), n,
           mark(worst("full_copy") <= TARGETS["full_copy"])),
        "| the floor of that figure: SDL's own full-window copy / the engine's row copy that is "
        "the floor (median over the screens' runs) | %.2f | reported | – |"
        % statistics.median(s.get("sdl_copy", 0) for s in screens.values()),
        "| steady frame / its own SDL calls replayed bare (the guard), worst | %.2f | ≤ 1.15 | %s |"
        % (worst("frame"), mark(worst("frame") <= TARGETS["frame"])),
        "| allocations (every one in the process) in a steady frame, worst frame of any screen "
        "| %d (%d of %d screens with none) | 0 | %s |"
        % (worst("allocs_worst"), count("allocs_worst", 0), n,
           mark(worst("allocs_worst") == 0)),
        "| allocations when a screen changes to another by itself (the frame that asks and the "
        "one that makes the change; not steady frames), worst | %d (%d of %d screens) | "
        "reported | – |"
        % (max(changing), sum(1 for c in changing if c), n),
        "| headless simulation, slowest level | %.0f × | ≥ 100 × | %s |"
        % (min(speeds), mark(min(speeds) >= TARGETS["speed"])),
    ]
    for path, label in (("software", "on the software renderer"),
                        ("window", "in a window on an X server (Xvfb, Mesa GL)")):
        ratios = [c[path]["ratio"] for c in changes.values() if path in c]
        if ratios:
            within = sum(1 for r in ratios if r <= TARGETS["hitch"])
            lines.append("| level change: worst tick from the tap to the level's steady state / "
                         "its median steady tick, %s, worst level | %.2f (%d of %d levels "
                         "within) | ≤ 2 | %s |"
                         % (label, max(ratios), within, len(ratios),
                            mark(max(ratios) <= TARGETS["hitch"])))
        else:
            lines.append("| level change, %s | not measured | ≤ 2 | **no** |" % label)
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
    ]
    w = figures.get("window_memory")
    if w:
        game, bare = w["game"], w["bare"]
        allowance = game["biggest_level_texture_bytes"] + game["effect_decoded_bytes"]
        own = game["rss"] - bare["rss"]
        own_data = game["rss_anon"] - bare["rss_anon"]
        gl_code = game.get("gl_code", 0) - bare.get("gl_code", 0)
        lines += [
            "| game in a window (every level in turn, highest RSS: %s) / a bare SDL window and "
            "renderer there | %.2f (%s / %s) | reported | – |"
            % (game["rss_level"], game["rss"] / bare["rss"], mb(game["rss"]), mb(bare["rss"])),
            "| the game's own memory (RSS above the bare window's) / (biggest level's pictures, "
            "%s %s, + decoded effects %s) | %.2f (%s) | reported | – |"
            % (game["biggest_level"], mb(game["biggest_level_texture_bytes"]),
               mb(game["effect_decoded_bytes"]), own / allowance, mb(own)),
            "| of which private data (anonymous pages: what the game holds) / the same | %.2f (%s) "
            "| ≤ 1.5 | %s |"
            % (own_data / allowance, mb(own_data), mark(own_data / allowance <= TARGETS["memory"])),
            "| of which code pages (clean, read again from the file if the system needs the "
            "room): Mesa's software GL paging in more of LLVM for the game's shaders; the "
            "libraries a bare window does not load (decoders, SDL_image, SDL_mixer, SDL_ttf, the "
            "game) | %s; %s | reported | – |"
            % (mb(gl_code), mb(own - own_data - gl_code)),
            "| freed picture blocks kept, windowed, at that point (software renderer: up to "
            "24 MB) | %s | reported | – |" % mb(game["kept_blocks"]),
            "| the renderer's own kept pictures there (composed frame, copies, fill tile) | %s "
            "| reported | – |" % mb(game["renderer_kept"]),
            "| peak RSS of the game in a window (during changes) | %s | reported | – |"
            % mb(game["rss_peak"]),
        ]
    else:
        lines.append("| the game's own memory in a window | not measured (Xvfb is not "
                     "installed) | ≤ 1.5 | **no** |")
    lines += [
        "| peak RSS, software renderer (biggest level's textures: %s, %s) | %s | reported | – |"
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


def checks(per_screen, changes):
    """What makes the figures measure something else: a screen that left or missed ticks while
    it was measured, a level change that did not arrive."""
    problems = []
    for kind in ("frame", "simulation"):
        for name, b in per_screen.get(kind, {}).items():
            if b.get("left_scene"):
                problems.append("%s/%s: the screen left while it was measured" % (kind, name))
            if "ticks_asked" in b and b["ticked"] != b["ticks_asked"]:
                problems.append("%s/%s: ticked %d of the %d frames asked" %
                                (kind, name, b["ticked"], b["ticks_asked"]))
            elif b.get("ticked", 1) <= 0:
                problems.append("%s/%s: the screen did not tick" % (kind, name))
            if b.get("frames_judged", 1) <= 0:
                problems.append("%s/%s: no steady frame judged for allocations (the screen "
                                "changed at once)" % (kind, name))
    for name, c in changes.items():
        for path, d in c.items():
            if not d["ended"] or d["arrived"] != name:
                problems.append("change to %s (%s): arrived at %s%s" %
                                (name, path, d["arrived"] or "nothing",
                                 "" if d["ended"] else ", the change never ended"))
    return problems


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
    memory = json_lines([exe, "--memory", "200"])[-1]

    changes = {}
    for d in json_lines([exe, "--level-change", "software"]):
        changes.setdefault(d["level"], {})["software"] = d

    screens = {}
    for name, b in per_screen["build"].items():
        f = per_screen["frame"][name]
        screens[name] = {"build": b["ratio"], "frame": f["ratio"], "full_copy": f["copy_ratio"],
                         "overdraw": f["overdraw"], "overdraw_worst": f["overdraw_worst"],
                         "allocs_worst": f["allocs_worst"],
                         "frames_allocating": f["frames_allocating"],
                         "frames_judged": f["frames_judged"],
                         "allocs_at_change": f.get("allocs_at_change", 0),
                         "sdl_copy": f.get("sdl_copy_ratio", 0)}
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
    with x_server() as display:
        if display:
            figures["process"]["launch_x11"] = launch_in_window(exe, results, display)
            for d in json_lines([exe, "--level-change", "window"], env=display):
                changes.setdefault(d["level"], {})["window"] = d
            figures["window_memory"] = {
                which: json_lines([exe, "--window-memory", which], env=display)[-1]
                for which in ("bare", "game")}
    figures["changes"] = changes
    figures["seconds"] = round(time.time() - started)
    with open(os.path.join(results, "summary.json"), "w") as f:
        json.dump(figures, f, indent=2)
    table = tables(figures)
    print(table)
    stamp = "Last run: %s, %d s for the benchmarks (an empty frame is %.0f instructions)." % (
        time.strftime("%Y-%m-%d"), figures["seconds"], memory.get("empty_frame_instructions") or 0)
    print("\n" + stamp)
    problems = checks(per_screen, changes)
    if problems:
        print("\nThese figures measure something else; docs/performance.md is left alone:",
              file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        sys.exit(1)
    rewrite_doc(table, stamp)


if __name__ == "__main__":
    main()
