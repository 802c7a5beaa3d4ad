#!/usr/bin/python3
"""Times whole conversions side by side with the tools a user would otherwise
pick, and the cost of just moving the bytes (cat). Runs alternate, one round
at a time with the order rotated, and the report takes medians.

usage: bench.py BUILD_DIR WORK_DIR [--runs N] [--only NAME,..] [--1gb] [--readme PATH] [--report]
"""
import argparse
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# Targets on the reference machine (2 cores): every format within 6 times the
# cat floor, DXF at least 20 times faster than ogr2ogr, peak memory under
# 32 MB, the desktop program within 1.5 times the command line.
PEER_TARGET = {"dxf": 20}
FLOOR_TARGET = 6.0
MEMORY_TARGET_MB = 32.0
DESKTOP_TARGET = 1.5
# The 1 GB file is the 100 MB one ten times over, run once to show that memory
# stays flat; MAPGEN's speed is held to the cat floor on the 100 MB row. Its x
# cat is still shown: cat reads a file that large at memory speed.
FLOOR_EXEMPT = {"mapgen-1gb"}
ORDER = ["shape", "mif", "dxf", "mapgen", "mapgen-1gb", "e00", "psu", "desktop"]


def log(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


class Tool:
    """One command to time: argv, where it writes, and files to clear first."""

    def __init__(self, label, argv, output, stdout=None, env=None, time_from_stdout=False):
        self.label = label
        self.argv = argv
        self.output = output
        self.stdout = stdout  # a path that receives the command's stdout
        self.env = env
        # A program that times its own conversion prints the seconds first.
        self.time_from_stdout = time_from_stdout
        self.walls = []
        self.cpus = []
        self.peaks = []

    def run(self):
        for path in (self.output, self.stdout):
            if path and os.path.exists(path):
                os.remove(path)
        with tempfile.NamedTemporaryFile("r", suffix=".time") as timing:
            sink = open(self.stdout, "wb") if self.stdout else subprocess.DEVNULL
            started = time.perf_counter()
            try:
                result = subprocess.run(
                    ["/usr/bin/time", "-o", timing.name, "-f", "%e %U %S %M"] + self.argv,
                    stdout=sink, stderr=subprocess.PIPE, env=self.env)
            finally:
                elapsed = time.perf_counter() - started
                if self.stdout:
                    sink.close()
            if result.returncode != 0:
                sys.exit(f"bench: {self.label} failed ({result.returncode}): "
                         f"{' '.join(self.argv)}\n{result.stderr.decode(errors='replace')}")
            _, user, system, peak_kb = timing.read().split()[-4:]
        # GNU time gives the wall time in hundredths, too coarse for cat on
        # 30 MB: it is taken here, with its start-up (a millisecond) in.
        wall = elapsed
        if self.time_from_stdout:
            wall = open(self.stdout).read().split()[0]
        self.walls.append(float(wall))
        self.cpus.append(float(user) + float(system))
        self.peaks.append(int(peak_kb) / 1024)

    def wall(self):
        return statistics.median(self.walls)

    def cpu(self):
        return statistics.median(self.cpus)

    def peak(self):
        return max(self.peaks)


def body_digest(path):
    """Digest of an output without its header block, whose lines name the
    input and the date: equal digests mean byte-identical conversions."""
    digest = hashlib.sha256()
    with open(path, "rb") as data:
        for _ in range(5):
            data.readline()
        while chunk := data.read(1 << 20):
            digest.update(chunk)
    return digest.hexdigest()[:12]


def ratio(a, b):
    # CPU times come in hundredths of a second.
    return a / max(b, 0.001)


def load():
    with open("/proc/loadavg") as data:
        return [float(v) for v in data.read().split()[:3]]


def file_bytes(paths):
    return sum(os.path.getsize(p) for p in paths)


def build_cases(build, work, out, want_1gb):
    convert = os.path.join(build, "cli", "tessaline-convert")
    gmt_env = dict(os.environ)
    cases = []

    def case(name, label, inputs, tessaline_input, units, peer, peer_name, floor_inputs=None):
        bdy = os.path.join(out, name + ".bdy")
        argv = [convert, "-q", "-f", "-o", bdy] + (["-u", units] if units else []) + [tessaline_input]
        tools = [Tool("tessaline", argv, bdy)]
        if peer:
            tools.append(peer)
        floor = os.path.join(out, name + ".floor")
        tools.append(Tool("cat", ["sh", "-c", 'exec cat "$@" > ' + floor, "cat"] +
                          (floor_inputs or inputs), floor))
        cases.append({"name": name, "label": label, "inputs": inputs, "tools": tools,
                      "peer_name": peer_name, "bdy": bdy})

    def ogr(name, source):
        target = os.path.join(out, name + ".peer.gmt")
        return Tool("peer", ["ogr2ogr", "-f", "GMT", target, source], target)

    shp = os.path.join(work, "shape.shp")
    case("shape", "Shape", [shp], shp, "degrees", ogr("shape", shp), "ogr2ogr -f GMT")
    mif = os.path.join(work, "mif.mif")
    case("mif", "MapInfo MIF", [mif, os.path.join(work, "mif.mid")], mif, None,
         ogr("mif", mif), "ogr2ogr -f GMT")
    dxf = os.path.join(work, "dxf.dxf")
    case("dxf", "DXF", [dxf], dxf, "degrees", ogr("dxf", dxf), "ogr2ogr -f GMT")
    dat = os.path.join(work, "mapgen.dat")
    gmt_out = os.path.join(out, "mapgen.peer.gmt")
    gmt = Tool("peer", ["gmt", "convert", os.path.join(work, "mapgen.gmt"),
                        "--FORMAT_FLOAT_OUT=%.5f", "--GMT_HISTORY=false"],
               None, stdout=gmt_out, env=gmt_env)
    case("mapgen", "MAPGEN", [dat], dat, None, gmt, "gmt convert")
    if want_1gb:
        big = os.path.join(work, "mapgen-1gb.dat")
        case("mapgen-1gb", "MAPGEN 1 GB", [big], big, None, None, None)
    e00 = os.path.join(work, "e00.e00")
    case("e00", "ARC/INFO E00", [e00], e00, None, ogr("e00", e00), "ogr2ogr -f GMT")
    # No tool a user would pick instead reads PSU DCW text.
    psu = os.path.join(work, "psu.txt")
    case("psu", "PSU DCW text", [psu], psu, None, None, None)
    return cases


def desktop_case(build, work, out):
    """The desktop program on 100,000 segments under Qt's offscreen platform,
    beside tessaline-convert on the same file. The desktop program brings its
    own measuring entry point, ui/bench/desktop_bench.cpp: it presses the
    main window's button with the file dialogs answered and prints the
    seconds that the click took (Qt's start-up is not counted)."""
    binary = os.path.join(build, "ui", "tessaline-desktop-bench")
    if not os.path.exists(binary):
        return None
    dat = os.path.join(work, "desktop.dat")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("DISPLAY", None)
    cli_out = os.path.join(out, "desktop-cli.bdy")
    ui_out = os.path.join(out, "desktop-ui.bdy")
    convert = os.path.join(build, "cli", "tessaline-convert")
    return {"name": "desktop", "label": "Desktop, 100,000 segments", "inputs": [dat],
            "peer_name": None, "bdy": cli_out, "ui_bdy": ui_out,
            "tools": [Tool("tessaline", [convert, "-q", "-f", "-o", cli_out, dat], cli_out),
                      Tool("desktop", [binary, dat, ui_out, "1"], ui_out,
                           stdout=os.path.join(out, "desktop.times"), env=env,
                           time_from_stdout=True)]}


def measure(case, runs):
    tools = case["tools"]
    log(f"{case['label']}: warming up")
    for tool in tools:
        tool.run()
    for tool in tools:
        tool.walls.clear(), tool.cpus.clear()  # the warm-up only fills the page cache
    for round_no in range(runs):
        shift = round_no % len(tools)
        for tool in tools[shift:] + tools[:shift]:
            tool.run()
        log(f"{case['label']}: round {round_no + 1}/{runs}: " +
            ", ".join(f"{t.label} {t.walls[-1]:.2f} s" for t in tools))


def summarise(case):
    tools = {t.label: t for t in case["tools"]}
    mb = file_bytes(case["inputs"]) / 1e6
    t = tools["tessaline"]
    row = {"name": case["name"], "label": case["label"], "input_mb": round(mb, 1),
           "output_mb": round(os.path.getsize(case["bdy"]) / 1e6, 1),
           "digest": body_digest(case["bdy"]),
           "runs": len(t.walls),
           "tessaline_s": t.wall(), "tessaline_cpu_s": t.cpu(),
           "tessaline_mb_s": ratio(mb, t.wall()), "tessaline_peak_mb": t.peak(),
           "walls": {label: tool.walls for label, tool in tools.items()},
           # A reader not written yet converts to the header block alone.
           "no_reader": os.path.getsize(case["bdy"]) < 4096}
    if "cat" in tools:
        row["cat_s"] = tools["cat"].wall()
        row["cat_mb_s"] = ratio(mb, tools["cat"].wall())
        row["floor_ratio"] = ratio(t.wall(), tools["cat"].wall())
    if "peer" in tools:
        p = tools["peer"]
        row.update(peer_name=case["peer_name"], peer_s=p.wall(), peer_cpu_s=p.cpu(),
                   peer_mb_s=ratio(mb, p.wall()), peer_peak_mb=p.peak(),
                   peer_ratio=ratio(p.wall(), t.wall()), peer_cpu_ratio=ratio(p.cpu(), t.cpu()))
    if "desktop" in tools:
        d = tools["desktop"]
        row.update(desktop_s=d.wall(), desktop_peak_mb=d.peak(),
                   desktop_ratio=ratio(d.wall(), t.wall()),
                   desktop_same_output=body_digest(case["ui_bdy"]) == row["digest"])
    return row


def verdicts(row):
    """Each target that applies to this row: (text, met)."""
    out = []
    name = row["name"]
    if row["no_reader"]:
        return [("no reader yet: the output is the header block alone", False)]
    if name in PEER_TARGET and "peer_ratio" in row:
        out.append((f"{row['peer_ratio']:.1f}x faster than {row['peer_name']} "
                    f"(target {PEER_TARGET[name]}x)", row["peer_ratio"] >= PEER_TARGET[name]))
    if "floor_ratio" in row and name not in FLOOR_EXEMPT:
        out.append((f"{row['floor_ratio']:.1f}x the cat floor (target {FLOOR_TARGET:.0f}x)",
                    row["floor_ratio"] <= FLOOR_TARGET))
    out.append((f"peak {row['tessaline_peak_mb']:.1f} MB (target {MEMORY_TARGET_MB:.0f})",
                row["tessaline_peak_mb"] < MEMORY_TARGET_MB))
    if "desktop_ratio" in row:
        out.append((f"desktop program's peak {row['desktop_peak_mb']:.1f} MB (target "
                    f"{MEMORY_TARGET_MB:.0f})", row["desktop_peak_mb"] < MEMORY_TARGET_MB))
        out.append((f"desktop {row['desktop_ratio']:.2f}x the command line "
                    f"(target {DESKTOP_TARGET}x)", row["desktop_ratio"] <= DESKTOP_TARGET))
        out.append(("the desktop program's output is the command line's, byte for byte"
                    if row["desktop_same_output"] else "the desktop output DIFFERS",
                    row["desktop_same_output"]))
    return out


def table(rows):
    lines = [
        "| Format | Input MB | Tessaline s (CPU s) | MB/s | Peak MB | Peer | Peer s (CPU s) "
        "| Peer peak MB | Speed-up (CPU) | cat s | x cat | Output digest | When | Load |",
        "|---|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|---|---|---:|"]
    for r in rows:
        peer = (f"{r['peer_name']} | {r['peer_s']:.2f} ({r['peer_cpu_s']:.2f}) | "
                f"{r['peer_peak_mb']:.0f} | {r['peer_ratio']:.1f}x ({r['peer_cpu_ratio']:.1f}x)"
                if "peer_s" in r else "- | - | - | -")
        if "desktop_s" in r:
            peer = (f"desktop program | {r['desktop_s']:.2f} | {r['desktop_peak_mb']:.0f} | "
                    f"{r['desktop_ratio']:.2f}x the CLI")
        cat = f"{r['cat_s']:.3f} | {r['floor_ratio']:.1f}" if "cat_s" in r else "- | -"
        lines.append(
            f"| {r['label']} | {r['input_mb']:.0f} | {r['tessaline_s']:.2f} "
            f"({r['tessaline_cpu_s']:.2f}) | {r['tessaline_mb_s']:.0f} | "
            f"{r['tessaline_peak_mb']:.1f} | {peer} | {cat} | "
            f"{'no reader yet' if r['no_reader'] else '`' + r['digest'] + '`'} | "
            f"{r.get('when', '')} | {r.get('load', 0):.1f} |")
    return "\n".join(lines)


def targets_text(rows):
    lines = []
    for r in rows:
        for text, met in verdicts(r):
            lines.append(f"- {r['label']}: {text}: **{'met' if met else 'MISSED'}**")
    return "\n".join(lines)


def plot(rows, path):
    """Grouped bars of input MB/s per format on a log scale, as plain SVG."""
    import math
    series = [("Tessaline", "tessaline_mb_s", "#1f6f8b"), ("Peer", "peer_mb_s", "#d9822b"),
              ("cat floor", "cat_mb_s", "#999999")]
    rows = [r for r in rows if r["name"] != "desktop" and not r["no_reader"]]
    width, height, left, bottom, top = 160 + 150 * len(rows), 360, 70, 60, 30
    low, high = 1.0, 10000.0
    def y(v):
        v = min(max(v, low), high)
        return top + (height - top - bottom) * (1 - math.log10(v / low) / math.log10(high / low))
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             f'font-family="sans-serif" font-size="12">',
             f'<rect width="{width}" height="{height}" fill="white"/>',
             f'<text x="{left}" y="18" font-size="14">Throughput: MB of input per second '
             f'(median, log scale)</text>']
    for exp in range(0, 5):
        v = 10 ** exp
        parts.append(f'<line x1="{left}" x2="{width - 10}" y1="{y(v):.1f}" y2="{y(v):.1f}" '
                     f'stroke="#ddd"/><text x="{left - 6}" y="{y(v) + 4:.1f}" '
                     f'text-anchor="end">{v}</text>')
    for i, r in enumerate(rows):
        x0 = left + 20 + 150 * i
        for j, (name, key, colour) in enumerate(series):
            if key not in r:
                continue
            x = x0 + 38 * j
            parts.append(f'<rect x="{x}" y="{y(r[key]):.1f}" width="34" '
                         f'height="{y(low) - y(r[key]):.1f}" fill="{colour}"/>'
                         f'<text x="{x + 17}" y="{y(r[key]) - 4:.1f}" text-anchor="middle" '
                         f'font-size="10">{r[key]:.0f}</text>')
        parts.append(f'<text x="{x0 + 55}" y="{height - bottom + 18}" '
                     f'text-anchor="middle">{r["label"]}</text>')
    for j, (name, _, colour) in enumerate(series):
        x = left + 20 + 110 * j
        parts.append(f'<rect x="{x}" y="{height - 22}" width="12" height="12" fill="{colour}"/>'
                     f'<text x="{x + 16}" y="{height - 12}">{name}</text>')
    parts.append("</svg>")
    with open(path, "w") as out:
        out.write("\n".join(parts) + "\n")


def update_readme(path, text):
    begin, end = "<!-- results begin -->", "<!-- results end -->"
    readme = open(path).read() if os.path.exists(path) else ""
    if begin in readme and end in readme:
        readme = readme[:readme.index(begin)] + begin + "\n" + text + "\n" + readme[readme.index(end):]
    else:
        readme += f"\n{begin}\n{text}\n{end}\n"
    with open(path, "w") as out:
        out.write(readme)


def machine():
    cpu = "unknown CPU"
    with open("/proc/cpuinfo") as data:
        for line in data:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    return f"{os.cpu_count()} cores, {cpu}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("work")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", default="")
    parser.add_argument("--1gb", dest="big", action="store_true")
    parser.add_argument("--readme", default="")
    parser.add_argument("--report", action="store_true",
                        help="rewrite the report from the saved results, measuring nothing")
    args = parser.parse_args()
    args.build, args.work = os.path.abspath(args.build), os.path.abspath(args.work)
    if args.readme:
        args.readme = os.path.abspath(args.readme)
    out = os.path.join(args.build, "bench-out")
    os.makedirs(out, exist_ok=True)
    os.chdir(out)  # gmt leaves its gmt.history in the working folder
    cases = build_cases(args.build, args.work, out, args.big)
    desktop = desktop_case(args.build, args.work, out)
    if desktop:
        cases.append(desktop)
    else:
        log("desktop: ui/tessaline-desktop-bench is not built; skipped")
    only = [n for n in args.only.split(",") if n]
    if only:
        cases = [c for c in cases if c["name"] in only]
    started = time.time()
    load_before = load()
    rows = []
    if args.report:
        cases = []
    for case in cases:
        runs = 1 if case["name"] == "mapgen-1gb" else args.runs
        case_load = load()[0]
        measure(case, runs)
        rows.append(summarise(case))
        rows[-1].update(when=time.strftime("%m-%d %H:%M"), load=(case_load + load()[0]) / 2)
        for tool in case["tools"]:  # big outputs are not worth keeping
            for path in (tool.output, tool.stdout):
                if path and path != case["bdy"] and os.path.exists(path):
                    os.remove(path)
    load_after = load()
    elapsed = time.time() - started
    # Rows of formats not measured this time (--only, the 1 GB file) are kept.
    saved = os.path.join(args.build, "bench-results.json")
    if os.path.exists(saved):
        measured = {r["name"] for r in rows}
        kept = [r for r in json.load(open(saved))["rows"] if r["name"] not in measured]
        rows = sorted(kept + rows, key=lambda r: ORDER.index(r["name"]) if r["name"] in ORDER else 99)
    results = {"machine": machine(), "load_before": load_before, "load_after": load_after,
               "elapsed_s": round(elapsed), "runs": args.runs, "rows": rows,
               "only": args.only, "date": time.strftime("%Y-%m-%d %H:%M")}
    if args.report:
        results = json.load(open(saved))
    with open(saved, "w") as data:
        json.dump(results, data, indent=1)
    rows = results["rows"]
    r = results
    text = (f"Last run {r['date']} on {r['machine']}"
            f"{' (only ' + r['only'] + ')' if r.get('only') else ''}; medians of {r['runs']} "
            f"alternating runs after a warm-up (1 run for the 1 GB file). Load average "
            f"(1, 5, 15 min) {', '.join(map(str, r['load_before']))} before and "
            f"{', '.join(map(str, r['load_after']))} after; the timed part took "
            f"{r['elapsed_s'] / 60:.1f} min. *When* and *Load* give each row's time and the "
            f"1-minute load average while it ran.\n\n{table(rows)}\n\nTargets:\n\n"
            f"{targets_text(rows)}\n\n"
            f"![Throughput per format](throughput.svg)")
    print(text)
    if args.readme:
        update_readme(args.readme, text)
        plot(rows, os.path.join(os.path.dirname(args.readme), "throughput.svg"))


if __name__ == "__main__":
    main()
