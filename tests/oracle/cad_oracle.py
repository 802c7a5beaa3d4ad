#!/usr/bin/python3
"""Checks the DXF and Shape readers against files written and read back by
other programs: shapefiles (plain, PolygonZ and PolyLineM) by GDAL's ogr2ogr,
R12 and R2000 DXF by ezdxf and by ogr2ogr, line work by GMT's coastline database (built-in
shapes when GMT is missing).

Every point tessaline-convert writes is compared, as text, with the point the
oracle library reads back, formatted the way boundary files format numbers;
for DXF, the warning about entities passed over is compared with the counts
ezdxf gives, and a drawing whose texts read LINE or POLYLINE must convert as
the same drawing without them.

    tests/oracle/cad_oracle.py [--convert PATH] [--fixtures] [--samples]

--fixtures copies the small files that are not there yet into
tests/data/{shape,dxf} with their expected bodies (and the binary DXF that
must be refused); --samples writes samples/coast.dxf, samples/borders.shp and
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


def point_wkt(point):
    return " ".join(repr(v) for v in point)


def ring_wkt_nd(ring):
    """A ring or line of points with 3 values each (x y z, or x y m)."""
    return "(" + ",".join(point_wkt(p) for p in ring) + ")"


def write_csv(path, features):
    """features: WKT strings with Z or M kept (GeoJSON has no M), or None."""
    with open(path, "w") as out:
        out.write("id,WKT\n")
        for i, wkt in enumerate(features):
            out.write(f'{i},"{wkt or ""}"\n')


def with_z(ring, base):
    """Heights that differ point by point, so a reader taking z for y is seen;
    a closed ring ends at the height it starts."""
    points = [(x, y, base + 10.25 * i) for i, (x, y) in enumerate(ring)]
    if ring[0] == ring[-1]:
        points[-1] = points[0]
    return points


def with_m(line):
    """Measures: the running length of the line."""
    m, out = 0.0, []
    for i, (x, y) in enumerate(line):
        if i:
            m += ((x - line[i - 1][0]) ** 2 + (y - line[i - 1][1]) ** 2) ** 0.5
        out.append((x, y, m))
    return out


def make_z_and_m_shapefiles(work):
    """PolygonZ and PolyLineM files by ogr2ogr -dim: {name: (path, metres)}."""
    isl = islands()
    shell, hole = square(-7.4, 57.3, 0.1), square(-7.37, 57.33, 0.03)[::-1]
    polygons = ["POLYGON Z (" + ring_wkt_nd(with_z(isl[0], 5)) + ")", None,
                "POLYGON Z (" + ring_wkt_nd(with_z(shell, 1)) + "," + ring_wkt_nd(with_z(hole, 2)) + ")",
                "MULTIPOLYGON Z (" + ",".join("(" + ring_wkt_nd(with_z(r, 3)) + ")" for r in isl[1:4]) + ")"]
    lines = coast_lines()
    polylines = ["MULTILINESTRING M (" + ",".join(ring_wkt_nd(with_m(s)) for s in lines[:2]) + ")", None,
                 "LINESTRING M " + ring_wkt_nd(with_m(lines[2]))]
    made = {}
    # No -nlt: converting the geometry type would drop the Z and M values;
    # -select leaves the WKT text out of the attributes.
    for name, features, dim in (("islands_z", polygons, "XYZ"), ("coast_lines_m", polylines, "XYM")):
        src = work / f"{name}.csv"
        write_csv(src, features)
        out = work / f"{name}.shp"
        subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", "-dim", dim, "-select", "id", "-a_srs", "EPSG:4326",
                        str(out), str(src)], check=True)
        made[name] = (out, False)
    return made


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
            body += [point_line(p[0], p[1], metres) for p in part.GetPoints()]
            body.append("-1")
    return body


# Texts, layer names and values that read like the words a line scanner looks for.
TRAPS = ["LINE", "POLYLINE", "VERTEX", "LWPOLYLINE", "SEQEND", "ENTITIES", "10", "20"]


def make_dxf(path, lines, polylines, version="R12", texts=False, passed_over=False):
    """LINE and polylines (POLYLINE in R12, LWPOLYLINE after). texts puts a
    TEXT before every entity, holding and layered by the trap words; the
    line work stays that of the file without them."""
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    traps = iter(TRAPS * 100)

    def text():
        if texts:
            word = next(traps)
            msp.add_text(word, dxfattribs={"layer": word if word.isalpha() else "0"})

    for start, end in lines:
        text()
        msp.add_line(start, end)
    for points in polylines:
        text()
        closed = points[0] == points[-1] and len(points) > 3
        if version == "R12":
            msp.add_polyline2d(points, close=closed)
        else:
            msp.add_lwpolyline(points[:-1] if closed else points, close=closed)
    if passed_over:
        x, y = polylines[0][0]
        msp.add_arc((x, y), 0.1, 0, 90)
        msp.add_circle((x, y), 0.2)
        msp.add_circle((x + 0.5, y), 0.2)
        if version != "R12":
            msp.add_mtext("POLYLINE\\PLINE", dxfattribs={"insert": (x, y)})
            msp.add_ellipse((x, y), major_axis=(0.3, 0), ratio=0.5)
    doc.saveas(path)
    return doc


# The entity types tessaline counts as line work passed over, in its order.
PASSED_OVER = ["3DFACE", "ARC", "CIRCLE", "ELLIPSE", "HATCH", "INSERT", "MLINE", "SOLID", "SPLINE", "TRACE"]


def dxf_oracle(path, metres):
    body = []
    doc = ezdxf.readfile(path)
    for entity in doc.modelspace():
        if entity.dxftype() == "LINE":
            points = [entity.dxf.start, entity.dxf.end]
        elif entity.dxftype() == "POLYLINE":
            points = [v.dxf.location for v in entity.vertices]
        elif entity.dxftype() == "LWPOLYLINE":
            points = list(entity.get_points("xy"))  # a closed one without its closing point
        else:
            continue
        body.append("-1")
        body += [point_line(p[0], p[1], metres) for p in points]
    return body


def dxf_warning(path):
    """The warning the counts of ezdxf's reading call for, or None."""
    types = [e.dxftype() for e in ezdxf.readfile(path).modelspace()]
    counts = [f"{types.count(t)} {t}" for t in PASSED_OVER if t in types]
    return "Passed over: " + ", ".join(counts) if counts else None


def make_dxfs(work):
    lines = coast_lines()
    made = {}
    path = work / "coast.dxf"
    first = lines[0]
    coast_lines_r12 = [(first[0], first[1]), ((-4.5, 55.5), (-4.25, 55.75))]
    make_dxf(str(path), coast_lines_r12, lines[1:6])
    made["coast"] = (path, False)
    path = work / "coast_texts.dxf"
    make_dxf(str(path), coast_lines_r12, lines[1:6], texts=True)
    made["coast_texts"] = (path, False)
    path = work / "coast_utm.dxf"
    make_dxf(str(path), [((430000.5, 6210000.25), (431000, 6211000))],
             [[(430000 + 250 * i, 6210000 + (i % 5) * 125.125) for i in range(12)], square(440000, 6200000, 500)])
    made["coast_utm"] = (path, True)
    path = work / "coast_r2000.dxf"
    make_dxf(str(path), [((-4.5, 55.5), (-4.25, 55.75))], lines[3:6] + [square(-5, 55.5, 0.2)], version="R2000",
             texts=True, passed_over=True)
    made["coast_r2000"] = (path, False)
    # GDAL's own DXF writer: LWPOLYLINE entities in its template drawing.
    src = work / "coast_gdal.geojson"
    write_geojson(src, ["LINESTRING" + ring_wkt(s) for s in lines[:4]])
    path = work / "coast_gdal.dxf"
    # (it says it has no room for the id attribute: of no matter here)
    subprocess.run(["ogr2ogr", "-f", "DXF", str(path), str(src)], check=True, capture_output=True)
    made["coast_gdal"] = (path, False)
    return made


def make_binary_dxf(work):
    """A drawing saved as binary DXF, which tessaline refuses."""
    path = work / "binary.dxf"
    make_dxf(str(path), [((0, 0), (1, 1))], [[(0, 0), (1, 0), (1, 1)]]).saveas(str(path), fmt="bin")
    return path


def body_of(path):
    lines = path.read_bytes().decode("latin-1").split("\r\n")
    assert lines[-1] == "", "a boundary file ends with CR LF"
    return lines[5:-1]


def convert(tool, path, metres, work):
    """The body written and the messages on stderr; a warning gives exit 1."""
    out = work / (path.stem + ".bdy")
    result = subprocess.run([tool, "-q", "-f", "-u", "metres" if metres else "degrees", "-o", str(out), str(path)],
                            capture_output=True, text=True)
    if result.returncode not in (0, 1) or (result.returncode == 1) != bool(result.stderr):
        sys.exit(f"{path.name}: tessaline-convert failed ({result.returncode}): {result.stderr}")
    return body_of(out), result.stderr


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


def check_messages(name, stderr, expected):
    """stderr must hold the one warning expected, or nothing."""
    wanted = f"tessaline-convert: {expected}\n" if expected else ""
    if stderr == wanted:
        if expected:
            print(f"{name}: warned {expected!r}")
        return True
    print(f"{name}: stderr is {stderr!r}, expected {wanted!r}")
    return False


def check_refused(tool, path, message, work):
    out = work / (path.stem + ".bdy")
    result = subprocess.run([tool, "-q", "-f", "-u", "degrees", "-o", str(out), str(path)], capture_output=True,
                            text=True)
    if f"tessaline-convert: {message}\n" in result.stderr and result.returncode != 0 and not body_of(out):
        print(f"{path.name}: refused with {message!r}")
        return True
    print(f"{path.name}: exit {result.returncode}, stderr {result.stderr!r}")
    return False


def keep(path, kind, body=None):
    """Copies a fixture into tests/data/<kind> unless it is there already:
    files made again differ in their time stamps and handles."""
    data = ROOT / "tests/data" / kind
    if body is None:  # out of the folder whose every file is compared with its body
        data = data / "refused"
    data.mkdir(parents=True, exist_ok=True)
    if (data / path.name).exists():
        return
    shutil.copy(path, data / path.name)
    if body is not None:
        (data / (path.stem + ".body")).write_text("\n".join(body) + "\n")
    print(f"{path.name}: copied into {data}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--convert", default=str(ROOT / "build/cli/tessaline-convert"))
    parser.add_argument("--fixtures", action="store_true")
    parser.add_argument("--samples", action="store_true")
    options = parser.parse_args()
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        shapefiles = {**make_shapefiles(work), **make_z_and_m_shapefiles(work)}
        cases = [("shape", name, path, metres, shape_oracle, None) for name, (path, metres) in shapefiles.items()]
        cases += [("dxf", name, path, metres, dxf_oracle, dxf_warning(path))
                  for name, (path, metres) in make_dxfs(work).items()]
        bodies = {}
        for kind, name, path, metres, oracle, warning in cases:
            expected = oracle(path, metres)
            body, stderr = convert(options.convert, path, metres, work)
            bodies[name] = body
            ok = check(path.name, body, expected) and ok
            ok = check_messages(path.name, stderr, warning) and ok
            if options.fixtures and name != "borders":
                keep(path, kind, expected)
        if bodies["coast_texts"] == bodies["coast"]:
            print("coast_texts.dxf: converts exactly as coast.dxf, which has no texts")
        else:
            print("coast_texts.dxf: converts otherwise than coast.dxf")
            ok = False
        binary = make_binary_dxf(work)
        ok = check_refused(options.convert, binary,
                           "Binary DXF files are not supported: save the drawing as an ASCII DXF", work) and ok
        if options.fixtures:
            keep(binary, "dxf")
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
