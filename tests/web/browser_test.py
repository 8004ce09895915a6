#!/usr/bin/env python3
"""The browser test: the site from `make web` in headless Chromium, driven as a person would
through the DevTools protocol (real touch, mouse and key events on the page).

    browser_test.py --site build/web --bare build/web-bare --out build/web-test
                    --walkthroughs walkthroughs

Checks: the page loads with no console errors; the menu appears; touches on the play button and
slot 1 open level 1, and the level is solved with touches; the back button and Escape open the
exit dialog without leaving the page; the mouse works; sound starts with the first touch; the
unlocked level and the sound setting survive a reload and a closed tab; a walkthrough played by
?script= ends as it expects, and a name that is no shipped walkthrough plays nothing; level 12
is solved with two-finger touches (once it exists); screenshots at 4:3, 16:9 and 21:9. Writes
the screenshots and figures.json (load times, sizes) into --out. Ends with "N passed, N failed".
"""
import argparse
import functools
import gzip
import http.server
import json
import os
import re
import runpy
import sys
import threading
import time
import traceback
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def load_server_module():
    # The server script's functions and classes, without running its command line.
    names = runpy.run_path(os.path.join(ROOT, "scripts", "web-serve.py"), run_name="web_serve")
    return types.SimpleNamespace(**names)


class Server:
    """The site at /, the bare SDL page at /bare/, on 127.0.0.1 and a free port."""

    def __init__(self, site, bare):
        serve = load_server_module()
        site, bare = os.path.abspath(site), os.path.abspath(bare)

        class Handler(serve.Handler):
            def do_GET(self):
                if self.path == "/warm":
                    # A page of the test's own, to warm the browser's network side.
                    body = b"<!doctype html><link rel=icon href='data:,'><p>warm</p>"
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                    return
                super().do_GET()

            def translate_path(self, path):
                if path.startswith("/bare/"):
                    rel = path[len("/bare/"):].split("?")[0] or "index.html"
                    return os.path.join(bare, rel)
                return super().translate_path(path)

            def log_message(self, format, *args):
                pass

        serve.prepare(site)
        serve.prepare(bare)
        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=site))
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


# --- the page's console ---

def console_errors(page):
    out = []
    for e in page.events("Runtime.consoleAPICalled"):
        p = e["params"]
        if p.get("type") in ("error", "assert"):
            out.append("console.error: " + " ".join(
                str(a.get("value", a.get("description", ""))) for a in p.get("args", [])))
    for e in page.events("Runtime.exceptionThrown"):
        d = e["params"]["exceptionDetails"]
        out.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
    for e in page.events("Log.entryAdded"):
        entry = e["params"]["entry"]
        if entry.get("level") == "error":
            out.append(f"log: {entry.get('text')} {entry.get('url', '')}")
    return out


def short(errors):
    """The distinct errors, at most five, for a failure's one line."""
    seen = []
    for e in errors:
        if e not in seen:
            seen.append(e)
    return "; ".join(seen[:5]) + (f" (and {len(errors) - 5} more)" if len(errors) > 5 else "")


def console_lines(page):
    lines = []
    for e in page.events("Runtime.consoleAPICalled"):
        lines.append(" ".join(str(a.get("value", "")) for a in e["params"].get("args", [])))
    return lines


# --- the game on the page ---

def open_game(page, url, seconds=30):
    # A tab behind another gets no animation frames.
    page.send("Page.bringToFront")
    page.clear_events()
    page.navigate(url)
    page.wait_for("window.qbHost && window.qbHost.running() && window.qbFirstFrameAt", seconds,
                  "the first frame")


def scene(page):
    return page.eval("window.qbHost.scene()")


def wait_menu(page, seconds=15):
    """The menu, settled: its message sent and its buttons in place (as the frame's
    walkthrough waits for them)."""
    page.wait_for("window.qbMessages && window.qbMessages.indexOf('mainMenu') >= 0", seconds,
                  "the menu's message")
    wait_scene(page, "MainMenu", 5)
    page.browser.pump(1.0)


def wait_scene(page, name, seconds):
    page.wait_for(f"window.qbHost && window.qbHost.running() && "
                  f"window.qbHost.scene() === {json.dumps(name)}", seconds, f"scene {name}")


def locate(page, name):
    return page.eval(f"window.qbHost.locate({json.dumps(name)})")


def to_page(page, x, y):
    p = page.eval(f"window.qbHost.toPage({x}, {y})")
    return p["x"], p["y"]


def target_design(page, target):
    """A walkthrough's TARGET (X Y, NAME or NAME+DX,DY) in design units; None when not shown."""
    if isinstance(target, tuple):
        return target
    m = re.fullmatch(r"([^+]+)(?:\+(-?[\d.]+),(-?[\d.]+))?", target)
    at = locate(page, m.group(1))
    if at is None:
        return None
    return at["x"] + float(m.group(2) or 0), at["y"] + float(m.group(3) or 0)


def target_point(page, target):
    """The same in CSS pixels of the page."""
    at = target_design(page, target)
    return None if at is None else to_page(page, *at)


def tap(page, name):
    at = target_point(page, name)
    check(at is not None, f"a visible {name} to touch (on {scene(page)})")
    page.touch("touchStart", [(0, *at)])
    page.touch("touchEnd", [])
    page.browser.pump(0.05)


def click(page, name):
    at = target_point(page, name)
    check(at is not None, f"a visible {name} to click (on {scene(page)})")
    # SDL takes a button's position from the last move.
    page.mouse("mouseMoved", *at)
    page.mouse("mousePressed", *at)
    page.mouse("mouseReleased", *at)
    page.browser.pump(0.05)


def store(page, key):
    return page.eval(f"window.qbHost.store({json.dumps(key)})")


def outcome(page):
    if scene(page) != "SucFaiPauLayer":
        return 0
    for i, panel in enumerate(("Panel_suc", "Panel_fai", "Panel_pause")):
        if locate(page, panel) is not None:
            return i + 1
    return 0


def wait_saved(page, seconds=10):
    page.wait_for("window.qbSaves > 0", seconds, "the progress written to IndexedDB")


def count_saves(page):
    page.eval("window.qbSaves = 0; if (!window.qbSavesHooked) { window.qbSavesHooked = true; "
              "window.addEventListener('storesaved', function () { window.qbSaves++; }); }")


# --- a walkthrough's input lines, played with real touches at real speed ---

def parse_target(words, i):
    """(target, next index): `X Y` or a name."""
    if re.fullmatch(r"-?[\d.]+", words[i]) and i + 1 < len(words):
        return (float(words[i]), float(words[i + 1])), i + 2
    return words[i], i + 1


def game_time(page):
    return page.eval("window.qbHost.time()")


class Clock:
    """The script's own time against the game's. Each line moves it as the line moves the game's
    time in the automation (an input line one tick, `wait S` S seconds), and the test waits for
    the game's clock to get there before the next line: on a busy machine the page's frames come
    late and the game falls behind the wall, so waiting on the wall would send a line early. A
    gesture whose steps the protocol delivered late took the game further than its script time:
    the script's time then moves up to the game's (`now`), so the next line's wait is whole."""

    def __init__(self, page):
        self.page = page
        self.start = game_time(page)
        self.t = 0.0

    def advance(self, seconds):
        self.t += seconds
        # A page whose clock stands still fails here rather than hanging the test.
        deadline = time.time() + 3 * seconds + 10
        while game_time(self.page) < self.start + self.t - 1e-6:
            check(time.time() < deadline, "the game's clock stands still")
            self.page.browser.pump(0.005)

    def tick(self):
        self.advance(1 / 60)

    def now(self):
        """After a line whose length the game decided (`until`, a level being made)."""
        self.t = max(self.t, game_time(self.page) - self.start)


def play_with_touches(page, path, log):
    """Plays a walkthrough's input and its scene/outcome/visibility expectations with real
    events at real speed. Lines the page cannot observe (sounds, messages, frames, shots,
    presets) are passed over."""
    fingers = {}
    clock = Clock(page)
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.split("#", 1)[0].strip() if not raw.lstrip().startswith("#") else ""
        if not line:
            continue
        w = line.split()
        where = f"{os.path.basename(path)}:{number}: {line}"
        cmd = w[0]
        try:
            if cmd == "level":
                check(page.eval(f"window.qbHost.level({int(w[1])})"), f"level {w[1]} to open")
                clock.now()
                clock.tick()
            elif cmd == "wait":
                clock.advance(float(w[1]))
            elif cmd == "frames":
                clock.advance(int(w[1]) / 60)
            elif cmd in ("until", "expect"):
                seconds = float(w[-1]) if cmd == "until" else 0
                what = w[1:-2] if cmd == "until" else w[1:]
                if what[0] == "scene":
                    holds = lambda: scene(page) == what[1]  # noqa: E731
                elif what[0] == "outcome":
                    holds = lambda: outcome(page) == int(what[1])  # noqa: E731
                elif what[0] == "visible":
                    holds = lambda: locate(page, what[1]) is not None  # noqa: E731
                elif what[0] == "hidden":
                    holds = lambda: locate(page, what[1]) is None  # noqa: E731
                else:
                    continue
                # Within the game's seconds, as the automation counts them (with slack for the
                # polling); the wall's deadline only keeps a stalled page from hanging.
                until = max(game_time(page), clock.start + clock.t) + seconds + 0.1
                wall = time.time() + 3 * seconds + 10
                while not holds():
                    check(game_time(page) < until and time.time() < wall, f"{where}: held not")
                    page.browser.pump(0.01)
                if cmd == "until":
                    clock.now()
            elif cmd == "tap":
                at = target_point(page, w[1])
                check(at is not None, f"{where}: {w[1]} not shown")
                page.touch("touchStart", [(0, *at)])
                page.touch("touchEnd", [])
                clock.tick()
            elif cmd in ("down", "move", "up"):
                # The protocol takes every finger still down with each event.
                i = 1
                while i < len(w):
                    fid = int(w[i])
                    t, i = parse_target(w, i + 1)
                    at = target_point(page, t)
                    check(at is not None, f"{where}: {t} not shown")
                    if cmd == "up":
                        fingers.pop(fid, None)
                    else:
                        fingers[fid] = at
                kind = {"down": "touchStart", "move": "touchMove", "up": "touchEnd"}[cmd]
                page.touch(kind, [(f, *at) for f, at in sorted(fingers.items())])
                clock.tick()
            elif cmd in ("drag", "swipe", "twofinger", "hold"):
                play_gesture(page, clock, w, where)
            elif cmd == "accel":
                tilt(page, float(w[1]), float(w[2]), float(w[3]))
                clock.advance(float(w[5]))
                tilt(page, 0, 0, -1)
            elif cmd == "key" and w[1] == "back":
                page.key("Escape", "Escape", 27)
                clock.tick()
            # size, store, shot and the expectations on sounds, messages, frames and the store
            # are the automation's to check; the page cannot see them.
        except cdp.CdpError as e:
            raise Failure(f"{where}: {e}")
    log(f"played {os.path.basename(path)} with touches")


def tilt(page, x, y, z):
    """Holds the phone so that the game reads (x, y, z) in g: the sensor gives the push against
    gravity in the device's axes, which the screen's orientation turns."""
    g = 9.80665
    sx, sy, sz = -x * g, -y * g, -z * g
    angle = page.eval("(screen.orientation && screen.orientation.angle) || 0") % 360
    dx, dy = {0: (sx, sy), 90: (sy, -sx), 180: (-sx, -sy), 270: (-sy, sx)}[angle]
    page.accelerometer(dx, dy, sz)


def play_gesture(page, clock, w, where):
    """drag, swipe, twofinger and hold, a step a tick as the automation makes them."""
    cmd = w[0]
    a, i = parse_target(w, 1)
    if cmd == "hold":
        start = target_point(page, a)
        check(start is not None, f"{where}: {a} not shown")
        page.touch("touchStart", [(0, *start)])
        clock.tick()
        clock.advance(float(w[i + 1]))
        page.touch("touchEnd", [])
        clock.tick()
        clock.now()
        return
    b = None
    if cmd == "drag":
        b, i = parse_target(w, i + 1)
    elif cmd == "twofinger":
        b, i = parse_target(w, i)
    if cmd in ("swipe", "twofinger"):
        by = (float(w[i + 1]), float(w[i + 2]))
        i += 3
    seconds = float(w[i + 1])
    da = target_design(page, a)
    check(da is not None, f"{where}: {a} not shown")
    if cmd == "drag":
        db = target_design(page, b)
        check(db is not None, f"{where}: {b} not shown")
        moves = [(0, da, db)]
    else:
        moves = [(0, da, (da[0] + by[0], da[1] + by[1]))]
        if cmd == "twofinger":
            db = target_design(page, b)
            check(db is not None, f"{where}: {b} not shown")
            moves.append((1, db, (db[0] + by[0], db[1] + by[1])))
    paths = [(f, to_page(page, *s), to_page(page, *e)) for f, s, e in moves]
    page.touch("touchStart", [(f, *s) for f, s, _ in paths])
    clock.tick()
    steps = max(1, round(seconds * 60))
    for k in range(1, steps + 1):
        f = k / steps
        page.touch("touchMove", [(fid, s[0] + (e[0] - s[0]) * f, s[1] + (e[1] - s[1]) * f)
                                 for fid, s, e in paths])
        clock.tick()
    page.touch("touchEnd", [])
    clock.tick()
    clock.now()


# --- the test ---

class Run:
    def __init__(self, out):
        self.out = out
        self.passed = 0
        self.failed = 0
        self.skipped = 0
        self.figures = {}

    def log(self, text):
        print(text, flush=True)

    def case(self, name, fn):
        t0 = time.time()
        try:
            why_not = fn()
            if why_not:
                self.skipped += 1
                self.log(f"skipped: {name}: {why_not}")
                return
            self.passed += 1
            self.log(f"ok: {name} ({time.time() - t0:.1f} s)")
        except (Failure, cdp.CdpError) as e:
            self.failed += 1
            self.log(f"FAILED: {name}: {e}")
        except Exception:  # a fault of the test itself still counts against it
            self.failed += 1
            self.log(f"FAILED: {name}:\n{traceback.format_exc()}")


def file_sizes(site):
    out = {}
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if os.path.isfile(path) and not name.startswith("."):
            with open(path, "rb") as f:
                raw = f.read()
            out[name] = {"raw": len(raw), "gzip": len(gzip.compress(raw, 9))}
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--bare", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--walkthroughs", required=True)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    run = Run(a.out)
    server = Server(a.site, a.bare)
    browser = cdp.Browser()
    page = browser.new_page()
    page.size(960, 540)
    level12 = os.path.join(a.walkthroughs, "level12_solve.qbs")

    def load_time():
        # One run: on the same server and in the same browser (warmed by a page of the test's
        # own first), the bare SDL page loaded once, then the game, each as a first visit. Five such
        # runs, each in a fresh browser, give the median. Then five more loads of each in turn
        # in this browser, from its caches.
        runs = []
        for _ in range(5):
            fresh = cdp.Browser()
            try:
                p = fresh.new_page()
                p.size(960, 540)
                p.navigate(server.url + "warm")
                p.wait_for("document.readyState === 'complete'", 10, "the warming page")
                fresh.pump(0.3)
                p.navigate(server.url + "bare/")
                bare = p.wait_for("window.qbFirstFrameAt", 30, "the bare page's first frame")
                open_game(p, server.url)
                errors = console_errors(p)
                check(not errors, "no console errors: " + short(errors))
                runs.append((bare, p.eval("window.qbFirstFrameAt")))
            finally:
                fresh.close()
        runs.sort(key=lambda r: r[1] / r[0])
        first_bare, first_game = runs[2]

        bare, game = [], []
        for _ in range(5):
            page.navigate("about:blank")
            page.clear_events()
            page.navigate(server.url + "bare/")
            bare.append(page.wait_for("window.qbFirstFrameAt", 30, "the bare page's first frame"))
            page.navigate("about:blank")
            open_game(page, server.url)
            errors = console_errors(page)
            check(not errors, "no console errors: " + short(errors))
            game.append(page.eval("window.qbFirstFrameAt"))
        b, g = sorted(bare)[2], sorted(game)[2]
        run.figures["first_frame_ms"] = {
            "first_visit": {"bare": round(first_bare), "game": round(first_game),
                            "ratio": round(first_game / first_bare, 2),
                            "ratios_of_5": [round(r[1] / r[0], 2) for r in runs]},
            "cached_median_of_5": {"bare": round(b), "game": round(g), "ratio": round(g / b, 2)}}
        run.log(f"first frame, first visit (median of 5 runs): bare SDL page {first_bare:.0f} ms, "
                f"game {first_game:.0f} ms, ratio {first_game / first_bare:.2f}; from the caches "
                f"(median of 5): {b:.0f} ms and {g:.0f} ms, ratio {g / b:.2f}")

    def menu():
        open_game(page, server.url)
        wait_menu(page)
        page.screenshot(os.path.join(a.out, "menu-16x9.png"))

    def touch_to_level1():
        state = page.eval("Module.SDL2 && Module.SDL2.audioContext ? "
                          "Module.SDL2.audioContext.state : 'none'")
        tap(page, "Button_play")
        wait_scene(page, "LevelWorld", 5)
        after = page.eval("Module.SDL2 && Module.SDL2.audioContext ? "
                          "Module.SDL2.audioContext.state : 'none'")
        run.log(f"sound: {state} before the first touch, {after} after it")
        check(state == "suspended", f"sound locked before the first touch, not {state}")
        check(after == "running", f"sound running after the first touch, not {after}")
        page.screenshot(os.path.join(a.out, "map-16x9.png"))
        tap(page, "level1")
        wait_scene(page, "Level1", 5)

    def solve_level1():
        count_saves(page)
        play_with_touches(page, os.path.join(a.walkthroughs, "level1_solve.qbs"), run.log)
        check(outcome(page) == 1, "level 1 solved")
        page.screenshot(os.path.join(a.out, "level1-solved-16x9.png"))
        wait_saved(page)
        check(store(page, "Level2") == "1", f"Level2 unlocked, store says {store(page, 'Level2')!r}")

    def back_and_escape():
        # A tab of its own: the history entries of earlier loads would be taken first.
        page = browser.new_page()
        page.size(960, 540)
        open_game(page, server.url)
        wait_menu(page)
        url = page.eval("location.href")
        tap(page, "Button_sound")  # a touch first: browsers honour history entries after one
        tap(page, "Button_sound")
        page.eval("history.back()")
        wait_scene(page, "ExitLayer", 3)
        page.screenshot(os.path.join(a.out, "exit-dialog-16x9.png"))
        click(page, "exit_no")  # the mouse, as on a desktop browser
        wait_scene(page, "MainMenu", 3)
        page.key("Escape", "Escape", 27)
        wait_scene(page, "ExitLayer", 3)
        page.eval("history.back()")  # the back key closes the dialog as "no" does
        wait_scene(page, "MainMenu", 3)
        check(page.eval("location.href") == url, "still on the game's page")
        errors = console_errors(page)
        check(not errors, "no console errors: " + short(errors))
        page.close()

    def survives_reload():
        open_game(page, server.url)
        wait_menu(page)
        check(store(page, "Sound") in ("1", ""), "sound on at first")
        count_saves(page)
        tap(page, "Button_sound")
        wait_saved(page)
        check(store(page, "Sound") == "0", "sound off")
        open_game(page, server.url)
        wait_menu(page)
        check(store(page, "Sound") == "0", f"sound still off after a reload: {store(page, 'Sound')!r}")
        check(store(page, "Level2") == "1", "level 2 still open after a reload")
        # A closed tab: a new one in the same browser profile.
        tab = browser.new_page()
        tab.size(960, 540)
        page.close()
        open_game(tab, server.url)
        wait_menu(tab)
        check(store(tab, "Sound") == "0", "sound still off in a new tab")
        check(store(tab, "Level2") == "1", "level 2 still open in a new tab")
        tap(tab, "Button_play")
        wait_scene(tab, "LevelWorld", 5)
        tab.screenshot(os.path.join(a.out, "map-after-reload-16x9.png"))
        tabs["page"] = tab

    tabs = {"page": page}

    def walkthrough():
        p = tabs["page"]
        p.send("Page.bringToFront")
        p.clear_events()
        p.navigate(server.url + "?script=level1_solve")
        p.wait_for("window.qbFirstFrameAt", 30, "the player's first frame")
        p.browser.pump(3)
        p.screenshot(os.path.join(a.out, "script-level1-playing.png"))
        done = p.wait_for("window.qbScriptDone", 120, "the walkthrough's end")
        run.log(f"?script=level1_solve: {'passed' if done['ok'] else 'failed'} "
                f"in {done['frames']} frames")
        check(done["ok"], "the walkthrough passed: " + done["message"])
        p.screenshot(os.path.join(a.out, "script-level1.png"))
        errors = console_errors(p)
        check(not errors, "no console errors: " + short(errors))

    def no_foreign_script():
        p = tabs["page"]
        p.send("Page.bringToFront")
        for name in ("../assets/fonts/x", "http://example.invalid/x"):
            p.clear_events()
            p.navigate(server.url + "?script=" + name)
            done = p.wait_for("window.qbScriptDone", 30, "the player's answer")
            check(not done["ok"] and "no walkthrough" in done["message"],
                  f"{name!r} refused, got {done}")

    def several_fingers():
        p = tabs["page"]
        open_game(p, server.url)
        wait_menu(p)
        a, b = to_page(p, 200, 300), to_page(p, 500, 300)
        p.touch("touchStart", [(0, *a), (1, *b)])
        p.browser.pump(0.1)
        down = p.eval("window.qbHost.fingers()")
        p.touch("touchMove", [(0, a[0] + 30, a[1]), (1, b[0] + 30, b[1])])
        p.touch("touchEnd", [(1, b[0] + 30, b[1])])
        p.browser.pump(0.1)
        one = p.eval("window.qbHost.fingers()")
        p.touch("touchEnd", [])
        p.browser.pump(0.1)
        check((down, one, p.eval("window.qbHost.fingers()")) == (2, 1, 0),
              f"two fingers down, then one, then none; the game saw {down}, {one}")

    def gestures():
        p = tabs["page"]
        play_with_touches(p, os.path.join(a.walkthroughs, "level3_solve.qbs"), run.log)
        check(outcome(p) == 1, "level 3 solved")

    def tilted():
        # A tab of its own with the emulated sensor: level 4 is won by tilting the phone.
        p = browser.new_page()
        p.size(960, 540)
        p.motion_sensor()
        open_game(p, server.url)
        wait_menu(p)
        check(p.eval("Module.qbHasMotion"), "the page hears the motion sensor")
        play_with_touches(p, os.path.join(a.walkthroughs, "level4_solve.qbs"), run.log)
        check(outcome(p) == 1, "level 4 solved by tilting")
        p.screenshot(os.path.join(a.out, "level4-tilted-16x9.png"))
        p.close()
        tabs["page"].send("Page.bringToFront")

    def installable_offline():
        # What Chromium itself says of the manifest and of installing the site; then the game
        # with its server gone, from the service worker's copy. A server of its own: a worker
        # belongs to its origin, and this one is shut down.
        own = Server(a.site, a.bare)
        p = browser.new_page()
        p.size(960, 540)
        try:
            open_game(p, own.url)
            # Active once every file is in its cache.
            p.eval("navigator.serviceWorker.ready.then(function () { return true; })")
            open_game(p, own.url)
            check(p.eval("!!navigator.serviceWorker.controller"), "the page under its worker")
            manifest = p.send("Page.getAppManifest")
            check(not manifest.get("errors"), f"a manifest without errors: {manifest['errors']}")
            errors = p.send("Page.getInstallabilityErrors").get("installabilityErrors", [])
            check(not errors, f"installable: {[e.get('errorId') for e in errors]}")
            own.close()
            own = None
            open_game(p, p.eval("location.href"))
            wait_menu(p)
            errors = console_errors(p)
            check(not errors, "no console errors offline: " + short(errors))
        finally:
            if own:
                own.close()
            p.close()
            tabs["page"].send("Page.bringToFront")

    def two_fingers():
        if not os.path.exists(level12):
            return "no walkthroughs/level12_solve.qbs in this tree yet"
        p = tabs["page"]
        open_game(p, server.url)
        wait_menu(p)
        play_with_touches(p, level12, run.log)
        check(outcome(p) == 1, "level 12 solved with two fingers")
        p.screenshot(os.path.join(a.out, "level12-solved-16x9.png"))

    def aspects():
        p = tabs["page"]
        for label, (w, h) in (("4x3", (800, 600)), ("16x9", (960, 540)), ("21x9", (1260, 540))):
            p.size(w, h)
            open_game(p, server.url)
            wait_menu(p)
            p.screenshot(os.path.join(a.out, f"menu-{label}.png"))
            tap(p, "Button_play")
            wait_scene(p, "LevelWorld", 5)
            p.screenshot(os.path.join(a.out, f"map-{label}.png"))
            check(p.eval("window.qbHost.level(1)"), "level 1 opens")
            wait_scene(p, "Level1", 5)
            p.browser.pump(1.0)
            p.screenshot(os.path.join(a.out, f"level1-{label}.png"))
        # An upright phone: the game is made for its sideways shape and the page asks to turn.
        p.size(400, 800)
        open_game(p, server.url)
        wait_scene(p, "loadingScene", 5)
        check(p.eval("getComputedStyle(document.getElementById('turn')).display") == "flex",
              "the note to turn the phone on an upright phone")
        p.screenshot(os.path.join(a.out, "upright-phone.png"))
        p.size(960, 540)
        errors = console_errors(p)
        check(not errors, "no console errors: " + short(errors))

    try:
        run.case("the page loads with no console errors", load_time)
        run.case("the menu appears", menu)
        run.case("touches on Button_play and slot 1 open level 1, sound on", touch_to_level1)
        run.case("level 1 solved with touches", solve_level1)
        run.case("the back button and Escape open the exit dialog, the page stays",
                 back_and_escape)
        run.case("a reload and a closed tab keep level 2 and the sound setting", survives_reload)
        run.case("?script=level1_solve plays to its expected end", walkthrough)
        run.case("?script= plays only shipped walkthroughs", no_foreign_script)
        run.case("two fingers down at once reach the game as two", several_fingers)
        run.case("level 3 solved with a hold and a swipe (touches)", gestures)
        run.case("level 4 solved by tilting the phone (its motion sensor)", tilted)
        run.case("installable, and it plays offline", installable_offline)
        run.case("level 12 solved with two-finger touches", two_fingers)
        run.case("screenshots at 4:3, 16:9 and 21:9", aspects)
    finally:
        browser.close()
        server.close()
    run.figures["sizes"] = file_sizes(a.site)
    with open(os.path.join(a.out, "figures.json"), "w") as f:
        json.dump(run.figures, f, indent=1)
    print(f"{run.passed} passed, {run.failed} failed" +
          (f", {run.skipped} skipped" if run.skipped else ""))
    return 1 if run.failed else 0


if __name__ == "__main__":
    sys.exit(main())
