#!/usr/bin/env python3
"""Prints one table from Google Benchmark JSON files: the median of each case (wall and CPU time
in ms), ns per pixel of the 6000 x 4000 photo for the image operations, any counters, and for
each kernel that has a hand-written Reference case in the same run, its time over that one's."""
import json
import sys

PIXELS = 6000 * 4000
# Cases whose time is per photo (ns/px is meaningful for them).
PER_PHOTO = ("AddOnApply/", "BM_Effect", "Kernel", "Reference")


def rows(path):
    with open(path) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        aggregate = b.get("aggregate_name")
        if aggregate not in (None, "median"):
            continue
        name = b.get("run_name", b["name"])
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        real = b["real_time"] * scale
        cpu = b["cpu_time"] * scale
        counters = {k: v for k, v in b.items()
                    if k not in ("name", "run_name", "run_type", "repetitions", "repetition_index",
                                 "threads", "iterations", "real_time", "cpu_time", "time_unit",
                                 "aggregate_name", "aggregate_unit", "family_index",
                                 "per_family_instance_index", "error_occurred", "error_message",
                                 "ns/px")
                    and isinstance(v, (int, float))}
        yield name, real, cpu, counters, b.get("error_message")


def main():
    table = [row for path in sys.argv[1:] for row in rows(path)]
    reference = {name: real for name, real, _, _, error in table
                 if name.startswith("Reference") and not error}
    print(f"{'case':<58} {'wall ms':>9} {'cpu ms':>9} {'ns/px':>7} {'x ref':>6}  counters")
    for name, real, cpu, counters, error in table:
        if error:
            print(f"{name:<58} {'skipped: ' + error}")
            continue
        perpx = f"{real * 1e6 / PIXELS:7.2f}" if name.startswith(PER_PHOTO) else " " * 7
        ref = reference.get(name.replace("Kernel", "Reference", 1)) if name.startswith(
            "Kernel") else None
        ratio = f"{real / ref:6.2f}" if ref else " " * 6
        extra = " ".join(f"{k}={v:.4g}" for k, v in sorted(counters.items()))
        print(f"{name:<58} {real:9.2f} {cpu:9.2f} {perpx} {ratio}  {extra}")


if __name__ == "__main__":
    main()
