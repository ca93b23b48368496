#!/usr/bin/env python3
"""Prints the benchmark table from the result files that scripts/bench.sh leaves in one folder."""
import json
import pathlib
import statistics
import sys

out = pathlib.Path(sys.argv[1])


def native(n):
    """Median time per run and per item, and peak RSS, of the native benchmark for n items."""
    name = f"BM_FetchRunItems/{n}"
    data = json.loads((out / "native.json").read_text())
    median = next(b for b in data["benchmarks"]
                  if b["run_name"] == name and b.get("aggregate_name") == "median")
    rss_data = json.loads((out / f"native-rss-{n}.json").read_text())
    return median["real_time"], median["ns_per_item"], rss_data["benchmarks"][0]["peak_rss_kib"]


def wine_times(name):
    """Median wall time in ms of one command over every hyperfine round (hyperfine-<round>.json),
    and the number of runs."""
    times = []
    for path in sorted(out.glob("hyperfine-[0-9]*.json")):
        for result in json.loads(path.read_text())["results"]:
            if result["command"] == name:
                times += result["times"]
    return statistics.median(times) * 1e3, len(times)


# Each round's median wall time in ms per command: a ratio is taken within a round, whose
# commands ran under the same load, and the rounds' ratios are then summed up.
ROUNDS = [{r["command"]: statistics.median(r["times"]) * 1e3
           for r in json.loads(path.read_text())["results"]}
          for path in sorted(out.glob("hyperfine-[0-9]*.json"))]


def ratio(of_round, reference):
    """The median over the rounds of one round's ratio, as a cell naming the reference and the
    rounds' range; and the median, for a target."""
    values = sorted(of_round(r) for r in ROUNDS)
    median = statistics.median(values)
    return f"{median:.2f} x {reference} ({values[0]:.2f} to {values[-1]:.2f})", median


def rss(name):
    values = [int(v) for v in (out / f"rss-{name}.txt").read_text().split()]
    return statistics.median(values)


def kv(name):
    pairs = (line.split() for line in (out / name).read_text().splitlines() if line.strip())
    return {k: float(v) for k, v in pairs}


def verdict(value, target):
    return "met" if value <= target else "**missed**"


rows = []
t1k, i1k, m1k = native(1000)
t10k, i10k, m10k = native(10000)
t30k, i30k, m30k = native(30000)
r30 = t30k / t10k
rows.append(("1 fetch run, 1,000 items (native)", f"{t1k:.2f} ms, {i1k:.0f} ns/item", "", ""))
rows.append(("1 fetch run, 10,000 items (native)", f"{t10k:.2f} ms, {i10k:.0f} ns/item", "", ""))
rows.append(("1 fetch run, 30,000 items (native)", f"{t30k:.2f} ms, {i30k:.0f} ns/item",
             f"30k / 10k = {r30:.2f}", f"<= 3.3: {verdict(r30, 3.3)}"))

fetch_missing, n = wine_times("fetcher-missing")
window, _ = wine_times("window")
window_box, _ = wine_times("window-box")
box_cell, _ = ratio(lambda r: r["window-box"] / r["window"], "window")
r2_cell, r2 = ratio(lambda r: r["fetcher-missing"] / r["window"], "window")
rows.append(("2 minimal window, shown, exit (i686)", f"{window:.1f} ms", "", ""))
rows.append(("2 minimal window and one answered box", f"{window_box:.1f} ms", box_cell,
             "(the box alone)"))
rows.append(("2 fetcher, missing settings, box answered", f"{fetch_missing:.1f} ms", r2_cell,
             f"<= 1.2: {verdict(r2, 1.2)}"))
rows.append(("", "", ratio(lambda r: r["fetcher-missing"] / r["window-box"], "window+box")[0], ""))

fetch_full, _ = wine_times("fetcher-20x5")
bare, _ = wine_times("bare-loop")
console, _ = wine_times("console-exit")
floor, _ = wine_times("floor")
r3_cell, r3 = ratio(lambda r: r["fetcher-20x5"] / r["bare-loop"], "bare loop")
rows.append(("3 console program, start and exit", f"{console:.1f} ms", "", ""))
rows.append(("3 bare loop, 20 x 5 downloads (i686)", f"{bare:.1f} ms", "", ""))
rows.append(("3 floor: window, label, themed bar, the run's shows and question, no library",
             f"{floor:.1f} ms", "", ""))
rows.append(("3 fetcher, 20 x 5 downloads, No to the question", f"{fetch_full:.1f} ms", r3_cell,
             f"<= 1.1: {verdict(r3, 1.1)}"))
rows.append(("", "", ratio(lambda r: r["fetcher-20x5"] / r["floor"], "floor")[0], ""))
rows.append(("", "", ratio(lambda r: r["fetcher-20x5"] / (r["bare-loop"] + r["floor"]),
                           "bare loop + floor")[0], ""))
rows.append(("", "", ratio(lambda r: r["fetcher-20x5"] /
                           (r["bare-loop"] + r["floor"] - r["console-exit"]),
                           "bare loop + floor - one start")[0],
             "(one process's start counted once)"))

rows.append(("4 peak RSS, native benchmark 1k / 10k / 30k",
             f"{m1k / 1024:.1f} / {m10k / 1024:.1f} / {m30k / 1024:.1f} MiB", "", ""))
for label, name in (("fetcher, missing settings", "fetcher-missing"),
                    ("minimal window", "window"), ("fetcher, 20 x 5", "fetcher-20x5"),
                    ("bare loop, 20 x 5", "bare-loop")):
    rows.append((f"4 peak RSS under Wine, {label}", f"{rss(name) / 1024:.1f} MiB", "", ""))
sizes = kv("sizes.txt")
for arch in ("i686", "x86_64"):
    size = sizes[f"size_{arch}"]
    target = f"<= 512 KiB: {verdict(size, 512 * 1024)}" if arch == "i686" else ""
    rows.append((f"4 VornDocumentFetcher.exe size, {arch}", f"{size / 1024:.0f} KiB", "", target))
imports = (out / "imports.txt").read_text().split()
unique = sorted({d.lower(): d for d in imports}.values(), key=str.lower)
rows.append(("4 imports (both)", " ".join(unique), "",
             "no runtime DLLs: " + ("met" if not any(
                 d.lower().startswith(("libgcc", "libstdc++", "libwinpthread")) for d in imports)
                 else "**missed**")))

print(f"Wine timings: medians of {n} runs per command; ratios: median and range of the "
      f"{len(ROUNDS)} rounds'.\n")
print("| Measure | Figure | Ratio | Target |")
print("|---|---|---|---|")
for row in rows:
    print("| " + " | ".join(row) + " |")
