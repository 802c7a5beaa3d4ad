#!/usr/bin/env python3
"""Writes a real coastline as an ARC/INFO export file, one arc a GSHHG segment,
and its compressed forms, made by e00conv (Debian package e00compr):

    python3 make_coast.py faroe 2 -R-8/-6/61.3/62.5 -Dl      # single precision
    python3 make_coast.py scilly 3 -R-6.5/-6.2/49.85/50.0 -Di  # double precision

gives NAME.e00, NAME_partial.e00 and NAME_full.e00. Needs gmt and
gmt-gshhg-low. GDAL's AVCE00 driver reads NAME.e00 (ogrinfo -al NAME.e00).
"""
import subprocess
import sys


def segments(region_and_resolution):
    text = subprocess.run(["gmt", "coast", *region_and_resolution, "-W", "-M"],
                          check=True, capture_output=True, text=True).stdout
    arcs = []
    for line in text.splitlines():
        if line.startswith(">"):
            arcs.append([])
        else:
            x, y = line.split()[:2]
            arcs[-1].append((float(x), float(y)))
    return arcs


def header(*fields):
    return "".join("%10d" % f for f in fields)


def export_file(name, precision, arcs):
    single = precision == "2"
    number = "%14.7E" if single else "%21.14E"
    per_line = 4 if single else 2
    lines = ["EXP  0 /DATA/COAST/%s.E00" % name.upper(), "ARC  " + precision]
    for i, arc in enumerate(arcs, 1):
        lines.append(header(i, i, 0, 0, 0, 0, len(arc)))
        values = [number % v for point in arc for v in point]
        lines += ["".join(values[k:k + per_line]) for k in range(0, len(values), per_line)]
    lines.append(header(-1, 0, 0, 0, 0, 0, 0))
    lines += ["PRJ  " + precision, "Projection    GEOGRAPHIC", "Units         DD", "Parameters", "EOP", "EOS"]
    return "".join(line + "\n" for line in lines)


def main():
    name, precision, *gmt_options = sys.argv[1:]
    with open(name + ".e00", "w", newline="") as out:
        out.write(export_file(name, precision, segments(gmt_options)))
    for level in ("PARTIAL", "FULL"):
        subprocess.run(["e00conv", name + ".e00", "%s_%s.e00" % (name, level.lower()), level], check=True)


if __name__ == "__main__":
    main()
