#!/usr/bin/env python3
"""Writes the site's page, web app manifest, service worker and icons beside the built program.

The templates beside this file are the host's; the game names itself on the command line. The
icons are the game's art (a background and a picture over it, both SVG) drawn by headless
Chromium, once: they are redrawn only when their sources change.
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def fill(template, values):
    with open(os.path.join(HERE, template), encoding="utf-8") as f:
        text = f.read()
    for key, value in values.items():
        text = text.replace("{{" + key + "}}", value)
    return text


def write_if_changed(path, text):
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def browser():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("make-site: no Chromium to draw the icons with (scripts/install-deps.sh --web)")


def draw_icons(out, background, art, theme):
    """icon-192.png, icon-512.png and a maskable one (its art inside the safe circle)."""
    stamp_path = os.path.join(out, ".icons-stamp")
    h = hashlib.sha256()
    for p in (background, art):
        with open(p, "rb") as f:
            h.update(f.read())
    h.update(theme.encode())
    with open(__file__, "rb") as f:
        h.update(f.read())
    stamp = h.hexdigest()
    names = ["icon-192.png", "icon-512.png", "icon-512-maskable.png"]
    if os.path.exists(stamp_path) and all(os.path.exists(os.path.join(out, n)) for n in names):
        with open(stamp_path) as f:
            if f.read() == stamp:
                return
    exe = browser()
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(background, os.path.join(tmp, "bg.svg"))
        shutil.copy(art, os.path.join(tmp, "art.svg"))
        for name, size, inset, rounded in (("icon-192.png", 192, 0.12, True),
                                           ("icon-512.png", 512, 0.12, True),
                                           ("icon-512-maskable.png", 512, 0.22, False)):
            page = os.path.join(tmp, name + ".html")
            radius = "22%" if rounded else "0"
            with open(page, "w") as f:
                f.write(f"""<!doctype html><html><body style="margin:0;background:transparent">
<div style="width:{size}px;height:{size}px;border-radius:{radius};overflow:hidden;
 background:{theme} url(bg.svg) center/cover;display:flex;align-items:center;
 justify-content:center"><img src="art.svg" style="width:{(1 - 2 * inset) * 100}%"></div>
</body></html>""")
            shot = os.path.join(tmp, name)
            subprocess.run([exe, "--headless=new", "--no-sandbox", "--disable-gpu",
                            "--hide-scrollbars", "--default-background-color=00000000",
                            f"--window-size={size},{size}", f"--screenshot={shot}",
                            "file://" + page],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=120)
            shutil.copy(shot, os.path.join(out, name))
    with open(stamp_path, "w") as f:
        f.write(stamp)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--program", required=True, help="the game's .js/.wasm, without extension")
    ap.add_argument("--player", required=True, help="the walkthrough player's, from --out")
    ap.add_argument("--title", required=True)
    ap.add_argument("--short-name", required=True)
    ap.add_argument("--description", default="")
    ap.add_argument("--theme-color", default="#000000")
    ap.add_argument("--background-color", default="#000000")
    ap.add_argument("--turn-text", default="Turn your phone sideways")
    ap.add_argument("--icon-background", required=True)
    ap.add_argument("--icon-art", required=True)
    a = ap.parse_args()
    out = a.out
    os.makedirs(out, exist_ok=True)

    values = {
        "TITLE": a.title,
        "SHORT_NAME": a.short_name,
        "DESCRIPTION": a.description,
        "THEME_COLOR": a.theme_color,
        "BACKGROUND_COLOR": a.background_color,
        "TURN_TEXT": a.turn_text,
        "PROGRAM": a.program,
        "PLAYER": a.player,
        "PLAYER_NAME": os.path.basename(a.player),
        "CACHE_PREFIX": a.program,
    }
    draw_icons(out, a.icon_background, a.icon_art, a.theme_color)
    write_if_changed(os.path.join(out, "index.html"), fill("index.html", values))
    write_if_changed(os.path.join(out, "manifest.webmanifest"),
                     fill("manifest.webmanifest", values))

    # What a phone needs to play offline; the player and its walkthroughs are for tests.
    files = ["index.html", "manifest.webmanifest", "assets.js", "assets.data",
             a.program + ".js", a.program + ".wasm",
             "icon-192.png", "icon-512.png", "icon-512-maskable.png"]
    version = hashlib.sha256()
    for name in files:
        path = os.path.join(out, name)
        if not os.path.exists(path):
            sys.exit(f"make-site: {path} is missing")
        with open(path, "rb") as f:
            version.update(name.encode() + b"\0" + f.read())
    values["VERSION"] = version.hexdigest()[:16]
    values["FILES"] = json.dumps(["./"] + files)
    write_if_changed(os.path.join(out, "sw.js"), fill("sw.js", values))


if __name__ == "__main__":
    main()
