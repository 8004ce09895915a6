#!/usr/bin/env python3
"""bench/run.py refuses figures that measure something else: a screen that left while it was
measured, missed ticks, or a level change that did not arrive."""
import os
import runpy
import sys
import types

HERE = os.path.dirname(os.path.abspath(__file__))
# The runner's functions, without running it.
run = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "..", "..", "bench", "run.py")))


def frame(**over):
    b = {"left_scene": 0, "ticked": 136.0, "ticks_asked": 136.0}
    b.update(over)
    return b


def change(level, **over):
    d = {"ended": True, "arrived": level}
    d.update(over)
    return d


cases = [
    ("all measured as asked", {"frame": {"Level1": frame()}, "simulation": {"Level1": frame()}},
     {"Level1": {"software": change("Level1")}}, 0),
    ("a screen that left", {"frame": {"Level1": frame(left_scene=1)}}, {}, 1),
    ("ticks missed", {"frame": {"Level1": frame(ticked=100.0)}}, {}, 1),
    ("a simulation that never ticked", {"simulation": {"Level1": {"ticked": 0.0}}}, {}, 1),
    ("a screen that changed before a steady frame was judged",
     {"frame": {"Level1": frame(frames_judged=0.0, allocs_at_change=400.0)}}, {}, 1),
    ("a screen that changed after some were judged",
     {"frame": {"Level10": frame(frames_judged=250.0, allocs_at_change=767.0)}}, {}, 0),
    ("a change that arrived elsewhere", {}, {"Level3": {"window": change("LevelWorld")}}, 1),
    ("a change that never ended", {}, {"Level3": {"software": change("Level3", ended=False)}}, 1),
]
failed = 0
for what, per_screen, changes, expected in cases:
    problems = run.checks(per_screen, changes)
    if len(problems) != expected:
        print("%s: expected %d problems, got %r" % (what, expected, problems))
        failed += 1
sys.exit(1 if failed else 0)
