#!/usr/bin/python3
"""Checks the DXF and Shape readers against files written and read back by
other programs: shapefiles by GDAL's ogr2ogr, R12 DXF by ezdxf, line work by
GMT's coastline database (built-in shapes when GMT is missing).

Every point tessaline-convert writes is compared, as text, with the point the
oracle library reads back, formatted the way boundary files format numbers.

    tests/oracle/cad_oracle.py [--convert PATH] [--fixtures] [--samples]

--fixtures copies the small files into tests/data/{shape,dxf} with their
expected bodies; --samples writes samples/coast.dxf, samples/borders.shp and
samples/coast_utm.shp. Needs gdal-bin, python3-gdal and python3-ezdxf; not
run by CI, which checks the committed fixtures instead.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from decimal import ROUND_HALF_UP, Decimal
from pathlib import Path

import ezdxf
from osgeo import ogr

ROOT = Path(__file__).resolve().parents[2]


def fixed(value):
    """A number as a boundary file writes it: 5 decimals, halves away from zero."""
    return str(Decimal(value).quantize(Decimal("0.00001"), rounding=ROUND_HALF_UP))


def point_line(x, y, metres):
    if metres:
        return fixed(x / 1000) + "," + fixed(y / 1000)
    return fixed(y) + "+" + fixed(x)


def gmt_segments(args):
    """Multi-segment output of gmt coast as lists of (x, y); [] without GMT."""
    if not shutil.which("gmt"):
        return []
    with tempfile.TemporaryDirectory() as folder:  # gmt leaves gmt.history behind
        text = subprocess.run(["gmt", "coast", *args, "-M"], check=True, capture_output=True, text=True,
                              cwd=folder).stdout
    segments, current = [], None
    for line in text.splitlines():
        if line.startswith(">"):
            current = []
            segments.append(current)
        elif line.strip() and current is not None:
            x, y = line.split()[:2]
            current.append((float(x), float(y)))
    return [s for s in segments if len(s) >= 2]


def square(x, y, size):
    return [(x, y), (x, y + size), (x + size, y + size), (x + size, y), (x, y)]


def coast_lines():
    segments = gmt_segments(["-R-6/-4/55/57", "-Dl", "-W"])
    return segments or [[(-5.5 + i * 0.01, 56 + (i % 7) * 0.003) for i in range(40)], square(-5, 55.5, 0.2)]


def islands():
    closed = [s for s in gmt_segments(["-R-7.5/-5.5/56/57.5", "-Di", "-W"]) if s[0] == s[-1] and len(s) >= 4]
    return closed[:12] or [square(-6 + i * 0.3, 56.5, 0.1) for i in range(6)]


def borders():
    return gmt_segments(["-R5/16/45/55", "-Dl", "-N1"]) or coast_lines()


def ring_wkt(ring):
    return "(" + ",".join(f"{x!r} {y!r}" for x, y in ring) + ")"


def write_geojson(path, features):
    """features: WKT strings, or None for a feature without geometry."""
    collection = {"type": "FeatureCollection", "features": []}
    for i, wkt in enumerate(features):
        geometry = json.loads(ogr.CreateGeometryFromWkt(wkt).ExportToJson()) if wkt else None
        collection["features"].append({"type": "Feature", "properties": {"id": i}, "geometry": geometry})
    Path(path).write_text(json.dumps(collection))


def make_shapefiles(work):
    """Shapefiles written by ogr2ogr: {name: (path, metres)}."""
    lines = coast_lines()
    line_features = ["MULTILINESTRING(" + ",".join(ring_wkt(s) for s in lines[:3]) + ")", None]
    line_features += ["MULTILINESTRING(" + ring_wkt(s) + ")" for s in lines[3:6]]
    isl = islands()
    # Rings of a hole must lie inside their shell; a square with a square hole.
    shell, hole = square(-7.4, 57.3, 0.1), square(-7.37, 57.33, 0.03)[::-1]
    poly_features = ["POLYGON(" + ring_wkt(isl[0]) + ")", None,
                     "POLYGON(" + ring_wkt(shell) + "," + ring_wkt(hole) + ")",
                     "MULTIPOLYGON(" + ",".join("(" + ring_wkt(r) + ")" for r in isl[1:6]) + ")"]
    made = {}
    for name, features, kind in (("coast_lines", line_features, "MULTILINESTRING"),
                                 ("islands", poly_features, "MULTIPOLYGON")):
        src = work / f"{name}.geojson"
        write_geojson(src, features)
        out = work / f"{name}.shp"
        subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", "-nlt", kind, "-a_srs", "EPSG:4326", str(out), str(src)],
                       check=True)
        made[name] = (out, False)
    utm = work / "islands_utm.shp"
    subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", "-t_srs", "EPSG:32630", str(utm),
                    str(work / "islands.shp")], check=True)
    made["islands_utm"] = (utm, True)
    src = work / "borders.geojson"
    write_geojson(src, ["LINESTRING" + ring_wkt(s) for s in borders()])
    out = work / "borders.shp"
    subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", "-nlt", "LINESTRING", "-a_srs", "EPSG:4326", str(out),
                    str(src)], check=True)
    made["borders"] = (out, False)
    return made


def shape_oracle(path, metres):
    """The body a boundary file must hold, from OGR reading the file back."""
    body = []
    ds = ogr.Open(str(path))
    layer = ds.GetLayer(0)
    for feature in layer:
        geometry = feature.GetGeometryRef()
        if geometry is None:
            continue
        parts = []
        kind = ogr.GT_Flatten(geometry.GetGeometryType())
        if kind == ogr.wkbLineString:
            parts = [geometry]
        elif kind in (ogr.wkbMultiLineString, ogr.wkbPolygon):
            parts = [geometry.GetGeometryRef(i) for i in range(geometry.GetGeometryCount())]
        elif kind == ogr.wkbMultiPolygon:
            for i in range(geometry.GetGeometryCount()):
                polygon = geometry.GetGeometryRef(i)
                parts += [polygon.GetGeometryRef(j) for j in range(polygon.GetGeometryCount())]
        for part in parts:
            body += [point_line(x, y, metres) for x, y in part.GetPoints()]
            body.append("-1")
    return body


def make_dxf(path, lines, polylines):
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    for start, end in lines:
        msp.add_line(start, end)
    for points in polylines:
        msp.add_polyline2d(points, close=points[0] == points[-1] and len(points) > 3)
    doc.saveas(path)


def dxf_oracle(path, metres):
    body = []
    doc = ezdxf.readfile(path)
    for entity in doc.modelspace():
        if entity.dxftype() == "LINE":
            points = [entity.dxf.start, entity.dxf.end]
        elif entity.dxftype() == "POLYLINE":
            points = [v.dxf.location for v in entity.vertices]
        else:
            continue
        body.append("-1")
        body += [point_line(p[0], p[1], metres) for p in points]
    return body


def make_dxfs(work):
    lines = coast_lines()
    made = {}
    path = work / "coast.dxf"
    first = lines[0]
    make_dxf(str(path), [(first[0], first[1]), ((-4.5, 55.5), (-4.25, 55.75))], lines[1:6])
    made["coast"] = (path, False)
    path = work / "coast_utm.dxf"
    make_dxf(str(path), [((430000.5, 6210000.25), (431000, 6211000))],
             [[(430000 + 250 * i, 6210000 + (i % 5) * 125.125) for i in range(12)], square(440000, 6200000, 500)])
    made["coast_utm"] = (path, True)
    return made


def body_of(path):
    lines = path.read_bytes().decode("latin-1").split("\r\n")
    assert lines[-1] == "", "a boundary file ends with CR LF"
    return lines[5:-1]


def convert(tool, path, metres, work):
    out = work / (path.stem + ".bdy")
    result = subprocess.run([tool, "-q", "-f", "-u", "metres" if metres else "degrees", "-o", str(out), str(path)],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{path.name}: tessaline-convert failed: {result.stderr}")
    return body_of(out)


def check(name, ours, expected):
    if ours == expected:
        points = sum(1 for line in expected if line != "-1")
        print(f"{name}: {points} points, {len(expected) - points} segment ends: identical")
        return True
    for i, (a, b) in enumerate(zip(ours, expected)):
        if a != b:
            print(f"{name}: line {i + 6} is {a!r}, the oracle reads {b!r}")
            break
    else:
        print(f"{name}: {len(ours)} body lines, the oracle has {len(expected)}")
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--convert", default=str(ROOT / "build/cli/tessaline-convert"))
    parser.add_argument("--fixtures", action="store_true")
    parser.add_argument("--samples", action="store_true")
    options = parser.parse_args()
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        cases = [("shape", name, path, metres, shape_oracle) for name, (path, metres) in make_shapefiles(work).items()]
        cases += [("dxf", name, path, metres, dxf_oracle) for name, (path, metres) in make_dxfs(work).items()]
        for kind, name, path, metres, oracle in cases:
            expected = oracle(path, metres)
            ok = check(path.name, convert(options.convert, path, metres, work), expected) and ok
            if options.fixtures and name != "borders":
                data = ROOT / "tests/data" / kind
                data.mkdir(parents=True, exist_ok=True)
                shutil.copy(path, data / path.name)
                (data / (path.stem + ".body")).write_text("\n".join(expected) + "\n")
        if options.samples:
            samples = ROOT / "samples"
            samples.mkdir(exist_ok=True)
            shutil.copy(work / "coast.dxf", samples / "coast.dxf")
            for ext in (".shp", ".shx", ".dbf", ".prj"):
                shutil.copy(work / ("borders" + ext), samples / ("borders" + ext))
                shutil.copy(work / ("islands_utm" + ext), samples / ("coast_utm" + ext))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
