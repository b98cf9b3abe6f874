#!/bin/bash
# Makes measured_part.step: the first part of the measured-part tests as a scanner's model of
# it, a tube of 20 mm swept by gmsh along the part's centre line (its straights through the
# measured corners, arcs of radius 40 between them), and measured_part.csv, the same part as
# the measuring arm writes it. Run from a build folder's tests/workshop after building
# measured_part; needs the Debian package gmsh (not needed by the tests, which keep the files).
# Also measured_design.txt, the design's points as the end-to-end run types them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-./measured_part}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" corners >"$work/corners.txt"
"$tool" part >"$here/measured_part.csv"
"$tool" rows >"$here/measured_design.txt"
python3 - "$work/corners.txt" "$work/part.geo" <<'PY'
import math, sys
r, tube = 40.0, 10.0
pts = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
sub = lambda a, b: tuple(x - y for x, y in zip(a, b))
add = lambda a, b, k=1: tuple(x + k * y for x, y in zip(a, b))
dot = lambda a, b: sum(x * y for x, y in zip(a, b))
unit = lambda a: tuple(x / math.sqrt(dot(a, a)) for x in a)
cross = lambda a, b: (a[1]*b[2]-a[2]*b[1], a[2]*b[0]-a[0]*b[2], a[0]*b[1]-a[1]*b[0])
geo = ['SetFactory("OpenCASCADE");']
n = [0]
def point(p):
    n[0] += 1
    geo.append('Point(%d) = {%.12f, %.12f, %.12f};' % (n[0], *p))
    return n[0]
curves, c = [], 0
start = point(pts[0])
for j in range(1, len(pts) - 1):
    u, w = unit(sub(pts[j], pts[j-1])), unit(sub(pts[j+1], pts[j]))
    angle = math.acos(max(-1.0, min(1.0, dot(u, w))))
    t = r * math.tan(angle / 2)
    a, b = point(add(pts[j], u, -t)), None
    towards = unit(sub(w, tuple(dot(w, u) * x for x in u)))
    centre = point(add(add(pts[j], u, -t), towards, r))
    b = point(add(pts[j], w, t))
    c += 1; geo.append('Line(%d) = {%d, %d};' % (c, start, a)); curves.append(c)
    c += 1; geo.append('Circle(%d) = {%d, %d, %d};' % (c, a, centre, b)); curves.append(c)
    start = b
end = point(pts[-1])
c += 1; geo.append('Line(%d) = {%d, %d};' % (c, start, end)); curves.append(c)
geo.append('Wire(1) = {%s};' % ', '.join(map(str, curves)))
# The tube's circle at the first end, turned to face along the first straight.
d = unit(sub(pts[1], pts[0]))
geo.append('Disk(1) = {%.6f, %.6f, %.6f, %g};' % (*pts[0], tube))
axis = cross((0.0, 0.0, 1.0), d)
turn = math.acos(max(-1.0, min(1.0, d[2])))
if dot(axis, axis) > 1e-12:
    geo.append('Rotate {{%.9f, %.9f, %.9f}, {%.6f, %.6f, %.6f}, %.12f} { Surface{1}; }'
               % (*axis, *pts[0], turn))
geo.append('Extrude { Surface{1}; } Using Wire {1}')
geo.append('Delete { Surface{1}; }')
open(sys.argv[2], 'w').write('\n'.join(geo) + '\n')
PY
gmsh "$work/part.geo" -0 -o "$here/measured_part.step" >"$work/gmsh.log" 2>&1 || {
    cat "$work/gmsh.log"
    exit 1
}
echo "made measured_part.step, measured_part.csv and measured_design.txt in $here"
