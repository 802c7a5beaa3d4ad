#!/usr/bin/python3
"""Prepares the benchmark inputs from real line work: GMT's coastlines and
country borders (gshhg, intermediate resolution), replicated to size as
shifted copies and written into each format by the peers' own writers.

Every file is made once and kept; a changed recipe (RECIPE) makes them anew.

usage: prepare.py WORK_DIR [--1gb]
"""
import os
import shutil
import subprocess
import sys

# Bump when anything below changes what the files hold.
RECIPE = "3"

SHAPE_POINTS = 5_000_000
MIF_POINTS = 1_000_000
DXF_POINTS = 1_000_000
MAPGEN_BYTES = 100_000_000
MAPGEN_1GB_COPIES = 10  # the 100 MB file ten times over
DESKTOP_SEGMENTS = 100_000
SHIFT_DEGREES = 0.1  # longitude shift between copies

GMT = ["gmt"]
GMT_QUIET = ["--GMT_HISTORY=false"]


def log(text):
    print(f"prepare: {text}", file=sys.stderr, flush=True)


def base_segments(work):
    """GMT's coastlines (-W) and national borders (-N1) as (kind, [(x, y)])."""
    segments = []
    for kind, option in (("coast", "-W"), ("border", "-N1")):
        text = subprocess.run(
            GMT + ["coast", "-Rd", "-Di", option, "-M"] + GMT_QUIET,
            cwd=work, check=True, capture_output=True, text=True).stdout
        points = []
        for line in text.splitlines():
            if line.startswith(">"):
                if len(points) > 1:
                    segments.append((kind, points))
                points = []
            elif line.strip():
                x, y = line.split()[:2]
                points.append((float(x), float(y)))
        if len(points) > 1:
            segments.append((kind, points))
    return segments


def replicated(segments, max_points=None, max_segments=None):
    """Shifted copies of the base segments until a point or segment count
    is reached; yields (kind, copy, points)."""
    points_done = 0
    segments_done = 0
    copy = 0
    while True:
        shift = copy * SHIFT_DEGREES
        for kind, points in segments:
            if max_points is not None and points_done >= max_points:
                return
            if max_segments is not None and segments_done >= max_segments:
                return
            yield kind, copy, [(x + shift, y) for x, y in points]
            points_done += len(points)
            segments_done += 1
        copy += 1


def point_text(x, y):
    # The form gmt coast itself writes.
    return f"{x:.10f}\t{y:.10f}\n"


def write_mapgen(path, segments, separator, max_bytes=None, max_segments=None):
    written = 0
    count = 0
    tmp = path + ".part"
    with open(tmp, "w", newline="\n") as out:
        for _, _, points in replicated(segments, max_segments=max_segments):
            if max_bytes is not None and written >= max_bytes:
                break
            block = separator + "\n" + "".join(point_text(x, y) for x, y in points)
            out.write(block)
            written += len(block)
            count += 1
    os.replace(tmp, path)
    log(f"{path}: {written / 1e6:.1f} MB, {count} segments")
    return count


def write_ogr_gmt(path, segments, max_points):
    """GDAL's own vector flavour of the GMT text format, the source that
    ogr2ogr turns into Shape and MapInfo files."""
    with open(path, "w") as out:
        out.write("# @VGMT1.0 @GLINESTRING\n# @Je4326\n"
                  "# @Nkind|copy\n# @Tstring|integer\n# FEATURE_DATA\n")
        for kind, copy, points in replicated(segments, max_points=max_points):
            out.write(f">\n# @D{kind}|{copy}\n")
            out.write("".join(f"{x:.10f} {y:.10f}\n" for x, y in points))


def ogr_write(work, filename, driver, extra, segments, max_points):
    name = os.path.splitext(filename)[0]
    source = os.path.join(work, name + "-source.gmt")
    write_ogr_gmt(source, segments, max_points)
    tmp = os.path.join(work, name + "-part")
    shutil.rmtree(tmp, ignore_errors=True)
    os.mkdir(tmp)
    subprocess.run(["ogr2ogr", "-f", driver] + extra +
                   [os.path.join(tmp, filename), source],
                   check=True)
    for file in os.listdir(tmp):
        os.replace(os.path.join(tmp, file), os.path.join(work, file))
    os.rmdir(tmp)
    os.remove(source)


def write_dxf(path, segments, max_points):
    import ezdxf  # python3-ezdxf
    doc = ezdxf.new("R12")  # POLYLINE and VERTEX entities
    space = doc.modelspace()
    for kind, _, points in replicated(segments, max_points=max_points):
        space.add_polyline2d(points, dxfattribs={"layer": kind})
    doc.saveas(path + ".part")
    os.replace(path + ".part", path)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    work = os.path.abspath(sys.argv[1])
    want_1gb = "--1gb" in sys.argv[2:]
    os.makedirs(work, exist_ok=True)
    stamp = os.path.join(work, "recipe")
    if not os.path.exists(stamp) or open(stamp).read() != RECIPE:
        for file in os.listdir(work):
            path = os.path.join(work, file)
            if os.path.isdir(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
        with open(stamp, "w") as out:
            out.write(RECIPE)

    def missing(*names):
        return any(not os.path.exists(os.path.join(work, n)) for n in names)

    segments = None

    def base():
        nonlocal segments
        if segments is None:
            log("reading GMT coastlines and borders (gshhg -Di)")
            segments = base_segments(work)
            log(f"{len(segments)} segments, {sum(len(p) for _, p in segments)} points")
        return segments

    if missing("mapgen.dat", "mapgen.gmt"):
        count = write_mapgen(os.path.join(work, "mapgen.dat"), base(), "# -b",
                             max_bytes=MAPGEN_BYTES)
        # The same lines in GMT's multi-segment form, for gmt convert.
        write_mapgen(os.path.join(work, "mapgen.gmt"), base(), ">", max_segments=count)
    if missing("desktop.dat"):
        write_mapgen(os.path.join(work, "desktop.dat"), base(), "# -b",
                     max_segments=DESKTOP_SEGMENTS)
    if missing("shape.shp", "shape.shx", "shape.dbf"):
        log("writing Shape with ogr2ogr")
        ogr_write(work, "shape.shp", "ESRI Shapefile", ["-nlt", "LINESTRING", "-lco", "RESIZE=YES"], base(), SHAPE_POINTS)
    if missing("mif.mif", "mif.mid"):
        log("writing MapInfo Interchange with ogr2ogr")
        ogr_write(work, "mif.mif", "MapInfo File", ["-dsco", "FORMAT=MIF"], base(), MIF_POINTS)
    if missing("dxf.dxf"):
        log("writing DXF with ezdxf (a minute or two)")
        write_dxf(os.path.join(work, "dxf.dxf"), base(), DXF_POINTS)
    if want_1gb and missing("mapgen-1gb.dat"):
        log("writing the 1 GB MAPGEN file")
        part = os.path.join(work, "mapgen-1gb.dat.part")
        with open(part, "wb") as out:
            for _ in range(MAPGEN_1GB_COPIES):
                with open(os.path.join(work, "mapgen.dat"), "rb") as source:
                    shutil.copyfileobj(source, out, 1 << 20)
        os.replace(part, os.path.join(work, "mapgen-1gb.dat"))


if __name__ == "__main__":
    main()
