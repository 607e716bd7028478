#!/usr/bin/env python3
"""Prints the benchmark figures of a baseline directory (the JSON scripts/bench writes) beside their targets.

    python3 scripts/bench_table.py bench/baseline
"""
import json
import os
import sys

FRAME_MS = 1000.0 / 60.0


def load(directory, name):
    try:
        with open(os.path.join(directory, name + ".json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def median_rows(doc):
    """Row name (without the iteration and time suffixes) -> the median aggregate of its repetitions."""
    rows = {}
    for b in (doc or {}).get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"]).split("/iterations:")[0].replace("/manual_time", "").replace("/real_time", "")
        if b.get("run_type") == "aggregate" or name not in rows:
            rows[name] = b
    return rows


class Table:
    def __init__(self):
        self.lines = []
        self.missed = 0

    def add(self, figure, value, target, ok):
        if value is None:
            verdict, shown = "NO FIGURE", "-"
        else:
            shown = value
            verdict = "-" if ok is None else ("ok" if ok else "MISSED")
        if verdict in ("MISSED", "NO FIGURE"):
            self.missed += 1
        self.lines.append((figure, shown, target, verdict))

    def show(self):
        widths = [max(len(str(line[i])) for line in self.lines + [("figure", "measured", "target", "")])
                  for i in range(4)]
        row = "  ".join("{:<%d}" % w for w in widths)
        print(row.format("figure", "measured", "target", ""))
        print(row.format(*("-" * w for w in widths)))
        for line in self.lines:
            print(row.format(*line))


def counter(rows, name, key):
    b = rows.get(name)
    if b is None or b.get("error_occurred"):
        return None
    return b.get(key)


def main(directory):
    t = Table()
    mall = median_rows(load(directory, "mall_bench"))
    # (label, row, frame target): a share of the 60 Hz frame, or milliseconds on one core.
    populations = [
        ("level 1, own population", "mall/level_01/own_population", ("share", 0.10)),
        ("level 15, own population", "mall/level_15/own_population", ("share", 0.10)),
        ("level 15, 16 civilians, 2 cars", "mall/level_15/16_civilians_2_cars", ("share", 0.10)),
        ("level 15, 50 civilians", "mall/level_15/50_civilians", None),
        ("level 15, 64 civilians, 8 cars", "mall/level_15/64_civilians_8_cars", ("share", 0.50)),
        ("level 15, 150 civilians (busy mall)", "mall/level_15/150_civilians", ("ms", 0.5)),
        ("level 15, 400 civilians", "mall/level_15/400_civilians", ("ms", 2.0)),
    ]
    for label, row, limit in populations:
        ms = counter(mall, row, "frame_ms")
        civilians, cars = counter(mall, row, "civilians"), counter(mall, row, "cars")
        who = " (%d civilians, %d cars)" % (civilians, cars) if civilians is not None else ""
        if ms is None:
            t.add("mall frame, " + label, None, "", None)
            continue
        if limit is None:
            target, ok = "(report)", None
        elif limit[0] == "share":
            target, ok = "<= %d%% of 16.67 ms" % round(limit[1] * 100), ms / FRAME_MS <= limit[1]
        else:
            target, ok = "<= %.1f ms" % limit[1], ms <= limit[1]
        t.add("mall frame, %s%s" % (label, who), "%.3f ms = %.1f%%" % (ms, 100 * ms / FRAME_MS), target, ok)
    # Held to the target at the level's own population (now and as it was), 4x and 25x of that; the other
    # rows are reported beside them.
    held = {"mall/level_01/own_population", "mall/level_15/own_population", "mall/level_15/16_civilians_2_cars",
            "mall/level_15/64_civilians_8_cars", "mall/level_15/400_civilians"}
    for label, row, _ in populations:
        ratio, raw = counter(mall, row, "ratio"), counter(mall, row, "raw_ms")
        target = row in held
        t.add("whole frame / bare libraries, " + label,
              None if ratio is None else "%.2f (bare %.3f ms)" % (ratio, raw), "<= 1.15" if target else "(report)",
              None if ratio is None or not target else ratio <= 1.15)
    # The proof of a fair baseline: a snapshot of the game built on the bare libraries, both stepped once from
    # the same poses (mall_bench.cpp). Over the whole run the two drift apart, so those means are only shown.
    for label, row, _ in populations:
        pairs = [counter(mall, row, k) for k in ("check_bounds_pairs", "check_raw_bounds_pairs",
                                                 "check_touching_pairs", "check_raw_touching_pairs", "pairs_agree")]
        known = None not in pairs
        t.add("pairs in one step from the same poses, game / bare, " + label,
              "%d / %d bounds, %d / %d touching" % tuple(pairs[:4]) if known else None,
              "equal within 1%", bool(pairs[4]) if known else None)
    for label, row, _ in populations[:2]:
        ap = counter(mall, row, "autopilot_ms")
        t.add("autopilot per frame (not game), " + label, None if ap is None else "%.3f ms" % ap, "(report)", None)

    def growth(label, rows, small, large, key, target=None):
        a, b = counter(rows, small, key), counter(rows, large, key)
        known = a is not None and b is not None and a > 0
        t.add(label, "%.2fx (%.1f -> %.1f us)" % (b / a, a, b) if known else None,
              "<= %.1fx" % target if target else "(report)", (b / a <= target) if known and target else None)

    world = median_rows(load(directory, "world_bench"))
    growth("per civilian, corridor 400 vs 50 civilians", world, "corridor/50_civilians/10_cars",
           "corridor/400_civilians/10_cars", "us_per_agent", target=1.5)
    # Copies walk the level's own few routes, so the mall grows denser with the count; the real mall is held
    # to its target all the same, the corridor (constant density) is the second row.
    growth("per civilian, real mall 400 vs 50", mall, "mall/level_15/50_civilians", "mall/level_15/400_civilians",
           "us_per_civilian", target=1.3)
    growth("per civilian, bare libraries, mall 400 vs 50, denser",
           {k: dict(v, per=v["raw_ms"] * 1e3 / v["civilians"]) for k, v in mall.items()
            if "raw_ms" in v and v.get("civilians")},
           "mall/level_15/50_civilians", "mall/level_15/400_civilians", "per")

    load_rows = median_rows(load(directory, "scene_load_bench"))
    for label, row, limit in [("GamePlay load, navmesh built", "load/GamePlay/navmesh_built", 500),
                              ("GamePlay load, cached navmesh", "load/GamePlay/navmesh_cached", 50)]:
        b = load_rows.get(row)
        ok = b is not None and not b.get("error_occurred")
        ms = b.get("median_ms", b["real_time"]) if ok else None
        t.add(label, None if ms is None else "%.1f ms (file %.1f, navmesh %.1f)" % (ms, b["read_ms"], b["navmesh_ms"]),
              "< %d ms" % limit, None if ms is None else ms < limit)

    store = median_rows(load(directory, "store_bench"))
    for label, row in [("store write, one key", "write_int/one_key"), ("store write, game keys in turn",
                                                                     "write_int/game_keys_in_turn")]:
        m, p = counter(store, row, "median_us"), counter(store, row, "p99_us")
        t.add(label + " (median / p99)", None if m is None else "%.0f / %.0f us" % (m, p), "(report)", None)

    headless = median_rows(load(directory, "headless_bench"))
    for level in ("01", "08", "15"):
        r = counter(headless, "autoplay/level_" + level, "speed_ratio")
        t.add("headless speed ratio, level %s autoplayed (in-process)" % level.lstrip("0"),
              None if r is None else "%.1f" % r, ">= 100", None if r is None else r >= 100)
    r = counter(headless, "autoplay/level_15/16_civilians_2_cars", "game_speed_ratio")
    t.add("headless speed ratio by game seconds, level 15 with 16 civilians and 2 cars (in-process)",
          None if r is None else "%.1f" % r, ">= 300", None if r is None else r >= 300)
    run = load(directory, "headless_run") or {}
    r = run.get("speed_ratio")
    t.add("headless speed ratio by game seconds, full flow (binary, %s levels complete)" %
          run.get("levels_complete", "?"),
          None if r is None else "%.1f (%.0f game s in %.1f s)" % (r, run["game_seconds"], run["wall_seconds"]),
          ">= 40", None if r is None else r >= 40)
    rss = run.get("peak_rss_mb")
    t.add("peak RSS, full flow (binary)", None if rss is None else "%.1f MB" % rss, "<= 150 MB",
          None if rss is None else rss <= 150)

    # The window, level 15 autoplayed (three runs, median of each figure; scripts/bench says how it ran).
    # At full size, and with the automatic render scale (its final scale beside its figures).
    for file, how in (("window_run", ""), ("window_run_auto", ", automatic scale")):
        window = load(directory, file) or {}
        if file == "window_run_auto" and not window:
            continue
        for label, key, limit, unit in [("window frame median, level 15", "median_ms", 8.0, "ms"),
                                        ("window frame p99, level 15", "p99_ms", 16.7, "ms"),
                                        ("window longest frame after the first second, level 15", "max_after_1s_ms",
                                         50.0, "ms"),
                                        ("peak RSS, window, level 15", "peak_rss_mb", 300.0, "MB")]:
            v = window.get(key)
            t.add(label + how, None if v is None else "%.1f %s" % (v, unit), "<= %g %s" % (limit, unit),
                  None if v is None else v <= limit)
        scales = [r["final_scale"] for r in window.get("runs", []) if r.get("final_scale") is not None]
        if how and scales:
            t.add("window render scale at the end" + how, " ".join("%.2f" % x for x in scales), "(report)", None)
    render = median_rows(load(directory, "render_bench"))
    for scene in ("mall_20_shops/shadows", "mall_20_shops/no_shadows"):
        row = "frame/" + scene
        ms, bare, ratio = (counter(render, row, k) for k in ("p50_ms", "bare_p50_ms", "ratio"))
        t.add("render bench frame / bare draw of the same list, " + scene.replace("/", ", "),
              None if ratio is None else "%.2f (%.1f ms / %.1f ms)" % (ratio, ms, bare), "(report)", None)

    ctx = (load(directory, "mall_bench") or {}).get("context", {})
    print("baseline of %s, %s CPUs, load average %s" % (ctx.get("date", "?"), ctx.get("num_cpus", "?"),
                                                        " ".join("%.2f" % x for x in ctx.get("load_avg", []))))
    t.show()
    print("%d figure(s) missed or missing" % t.missed)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bench/baseline")
