#!/usr/bin/python3
"""Prepares the benchmark inputs from real line work: GMT's coastlines and
country borders (gshhg, intermediate resolution), replicated to size as
shifted copies and written into each format by the peers' own writers.

Every file is made once and kept; a changed recipe (RECIPE) makes them anew.

usage: prepare.py WORK_DIR [--1gb] [--only NAME,..]

--only makes just the inputs of those rows (names as bench.py's --only).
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
E00_POINTS = 1_000_000  # ogr2ogr reads E00 at some 7 us a point
PSU_POINTS = 3_000_000  # about 100 MB, as MAPGEN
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


def write_e00(path, segments, max_points):
    """An ARC/INFO export of an arc coverage, as readers/e00.cpp reads it:
    each line an arc (its header of seven 10-column integers ending with the
    vertex count, then two single-precision pairs a line in 14 columns), the
    -1 record, and a PRJ block that makes it geographic. Unix line ends."""
    tmp = path + ".part"
    with open(tmp, "w", newline="\n") as out:
        out.write("EXP  0 /BENCH/COAST.E00\nARC  2\n")
        arc = 0
        for _, _, points in replicated(segments, max_points=max_points):
            arc += 1
            out.write(f"{arc:10d}{arc:10d}{0:10d}{0:10d}{0:10d}{0:10d}{len(points):10d}\n")
            out.write("".join(
                "".join(f"{x:14.7E}{y:14.7E}" for x, y in points[k:k + 2]) + "\n"
                for k in range(0, len(points), 2)))
        out.write(f"{-1:10d}{0:10d}{0:10d}{0:10d}{0:10d}{0:10d}{0:10d}\n")
        out.write("SIN  2\nEOX\nPRJ  2\nProjection    GEOGRAPHIC\nUnits         DD\n"
                  "Spheroid      WGS84\nParameters\nEOP\nEOS\n")
    os.replace(tmp, path)
    log(f"{path}: {os.path.getsize(path) / 1e6:.1f} MB, {arc} arcs")


def write_psu(path, segments, max_points):
    """PSU DCW polygon text, as readers/psutxt.cpp reads it: a title and two
    heading lines, then longitude/latitude pairs in 14 columns with six
    decimals; END closes a polygon, and the next opens with its number, a
    POLYGON line and a label line. DOS line ends, as the DCW files have."""
    tmp = path + ".part"
    with open(tmp, "w", newline="\r\n") as out:
        out.write("DCW PONET POLYGONS - GSHHG COASTLINES AND BORDERS\n"
                  "    LONGITUDE      LATITUDE\n-----------------------------\n")
        polygon = 0
        for kind, _, points in replicated(segments, max_points=max_points):
            polygon += 1
            if polygon > 1:
                out.write(f"{polygon:6d}\nPOLYGON {polygon:6d}  LAND\n{kind.upper()}\n")
            out.write("".join(f"{x:14.6f}{y:14.6f}\n" for x, y in points))
            out.write("END\n")
        out.write("END\n")
    os.replace(tmp, path)
    log(f"{path}: {os.path.getsize(path) / 1e6:.1f} MB, {polygon} polygons")


# The inputs of each row of bench.py (--only names).
INPUTS = {
    "shape": ["shape.shp", "shape.shx", "shape.dbf"],
    "mif": ["mif.mif", "mif.mid"],
    "dxf": ["dxf.dxf"],
    "mapgen": ["mapgen.dat", "mapgen.gmt"],
    "mapgen-1gb": ["mapgen.dat", "mapgen-1gb.dat"],
    "desktop": ["desktop.dat"],
    "e00": ["e00.e00"],
    "psu": ["psu.txt"],
}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    work = os.path.abspath(sys.argv[1])
    want_1gb = "--1gb" in sys.argv[2:]
    only = set()
    for i, arg in enumerate(sys.argv[2:-1], 2):
        if arg == "--only":
            only = {n for n in sys.argv[i + 1].split(",") if n}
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

    def wanted(name):
        return not only or name in only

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

    if (wanted("mapgen") or (want_1gb and wanted("mapgen-1gb"))) and missing(*INPUTS["mapgen"]):
        count = write_mapgen(os.path.join(work, "mapgen.dat"), base(), "# -b",
                             max_bytes=MAPGEN_BYTES)
        # The same lines in GMT's multi-segment form, for gmt convert.
        write_mapgen(os.path.join(work, "mapgen.gmt"), base(), ">", max_segments=count)
    if wanted("desktop") and missing(*INPUTS["desktop"]):
        write_mapgen(os.path.join(work, "desktop.dat"), base(), "# -b",
                     max_segments=DESKTOP_SEGMENTS)
    if wanted("shape") and missing(*INPUTS["shape"]):
        log("writing Shape with ogr2ogr")
        ogr_write(work, "shape.shp", "ESRI Shapefile", ["-nlt", "LINESTRING", "-lco", "RESIZE=YES"], base(), SHAPE_POINTS)
    if wanted("mif") and missing(*INPUTS["mif"]):
        log("writing MapInfo Interchange with ogr2ogr")
        ogr_write(work, "mif.mif", "MapInfo File", ["-dsco", "FORMAT=MIF"], base(), MIF_POINTS)
    if wanted("dxf") and missing(*INPUTS["dxf"]):
        log("writing DXF with ezdxf (a minute or two)")
        write_dxf(os.path.join(work, "dxf.dxf"), base(), DXF_POINTS)
    if wanted("e00") and missing(*INPUTS["e00"]):
        log("writing ARC/INFO export (E00)")
        write_e00(os.path.join(work, "e00.e00"), base(), E00_POINTS)
    if wanted("psu") and missing(*INPUTS["psu"]):
        log("writing PSU DCW polygon text")
        write_psu(os.path.join(work, "psu.txt"), base(), PSU_POINTS)
    if want_1gb and wanted("mapgen-1gb") and missing(*INPUTS["mapgen-1gb"]):
        log("writing the 1 GB MAPGEN file")
        part = os.path.join(work, "mapgen-1gb.dat.part")
        with open(part, "wb") as out:
            for _ in range(MAPGEN_1GB_COPIES):
                with open(os.path.join(work, "mapgen.dat"), "rb") as source:
                    shutil.copyfileobj(source, out, 1 << 20)
        os.replace(part, os.path.join(work, "mapgen-1gb.dat"))


if __name__ == "__main__":
    main()
