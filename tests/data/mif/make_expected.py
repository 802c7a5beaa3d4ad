#!/usr/bin/env python3
"""Writes the expected boundary body of a MapInfo Interchange fixture from
what GDAL reads back from it, so that the reader is checked against an
independent program. Needs ogrinfo (gdal-bin); run it by hand when a fixture
changes, and commit the .body file beside the fixture:

    python3 make_expected.py scilly.mif > scilly.body          # degrees
    python3 make_expected.py scilly_utm.mif en > scilly_utm.body  # metres

The fixtures were written by GDAL 3.6.2 from GSHHG coastline (gmt coast -Dh)
around the Isles of Scilly:
    ogr2ogr -f "MapInfo File" -dsco FORMAT=MIF scilly.mif scilly.geojson
    ogr2ogr -f "MapInfo File" -dsco FORMAT=MIF -t_srs EPSG:32629 scilly_utm.mif scilly.geojson
"""
import re
import subprocess
import sys
from decimal import ROUND_HALF_UP, Decimal


def fixed(value):
    # Five decimals, halves away from zero, on the exact binary value.
    d = Decimal(value).quantize(Decimal("0.00001"), rounding=ROUND_HALF_UP)
    text = format(d, "f")
    if value < 0 or (value == 0 and str(value).startswith("-")):
        text = "-" + text.lstrip("-")
    return text


def point(x, y, easting):
    if easting:
        return fixed(x / 1000) + "," + fixed(y / 1000)
    return fixed(y) + "+" + fixed(x)


def main():
    mif = sys.argv[1]
    easting = len(sys.argv) > 2 and sys.argv[2] == "en"
    mid_lines = [l for l in open(mif[:-4] + ".mid", newline="").read().splitlines() if l.strip()]
    info = subprocess.run(["ogrinfo", "-al", "-q", mif], capture_output=True, text=True, check=True).stdout
    feature = 0
    for line in info.splitlines():
        line = line.strip()
        if not re.match(r"(MULTI)?(POLYGON|LINESTRING) ", line):
            continue
        comment = mid_lines[feature] if feature < len(mid_lines) else str(feature + 1)
        print("{ " + comment.replace("{", "[").replace("}", "]") + " }")
        feature += 1
        for ring in re.findall(r"\(([^()]*)\)", line):
            for pair in ring.split(","):
                x, y = map(float, pair.split()[:2])
                print(point(x, y, easting))
            print("-1")


main()
