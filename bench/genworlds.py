#!/usr/bin/env python3
"""Writes the two kinds of VRML97 worlds the read benchmark reads: one file of a few large IndexedFaceSets
(about 14 MB), and many small CAD-like files (about 200 KB each: many Shapes, DEF'd Materials used again,
IndexedFaceSets with their own normals)."""
import math
import os
import random
import sys


def grid(n, radius, phase):
    points, normals = [], []
    for i in range(n):
        for j in range(n):
            u = 2 * math.pi * i / (n - 1)
            v = math.pi * j / (n - 1)
            r = radius * (1 + 0.05 * math.sin(5 * u + phase))
            nx, ny, nz = math.cos(u) * math.sin(v), math.sin(u) * math.sin(v), math.cos(v)
            points.append((r * nx, r * ny, r * nz))
            normals.append((nx, ny, nz))
    faces = [(i * n + j, i * n + j + 1, (i + 1) * n + j + 1, (i + 1) * n + j)
             for i in range(n - 1) for j in range(n - 1)]
    return points, normals, faces


def triples(values):
    return ",\n".join(" ".join("%.6g" % c for c in p) for p in values)


def indices(faces):
    return ",\n".join(" ".join(str(k) for k in f) + " -1" for f in faces)


def large(path, sets=4, n=252):
    with open(path, "w") as out:
        out.write("#VRML V2.0 utf8\n")
        for s in range(sets):
            points, _, faces = grid(n, 1.0 + s, 0.3 * s)
            out.write("Transform { translation %d 0 0 children Shape {\n" % (3 * s))
            out.write(" appearance Appearance { material Material { diffuseColor 0.8 0.6 0.2 } }\n")
            out.write(" geometry IndexedFaceSet { creaseAngle 0.5\n  coord Coordinate { point [\n")
            out.write(triples(points))
            out.write("\n] }\n  coordIndex [\n")
            out.write(indices(faces))
            out.write("\n] } } }\n")


def small(path, rng, shapes=30, n=9, materials=6):
    with open(path, "w") as out:
        out.write("#VRML V2.0 utf8\n# exported part\n")
        for m in range(materials):
            out.write("Group { children Shape { appearance Appearance { material DEF M%d Material {"
                      " diffuseColor %.3f %.3f %.3f specularColor 0.5 0.5 0.5 shininess 0.3 } } } }\n"
                      % (m, rng.random(), rng.random(), rng.random()))
        for s in range(shapes):
            points, normals, faces = grid(n, 0.2 + rng.random(), rng.random())
            out.write("Transform { translation %.4f %.4f %.4f children Shape {\n"
                      % (rng.uniform(-9, 9), rng.uniform(-9, 9), rng.uniform(-9, 9)))
            out.write(" appearance Appearance { material USE M%d }\n" % (s % materials))
            out.write(" geometry IndexedFaceSet { solid FALSE\n  coord Coordinate { point [\n")
            out.write(triples(points))
            out.write("\n] }\n  normal Normal { vector [\n")
            out.write(triples(normals))
            out.write("\n] }\n  coordIndex [\n")
            out.write(indices(faces))
            out.write("\n]\n  normalIndex [\n")
            out.write(indices(faces))
            out.write("\n] } } }\n")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: genworlds.py FOLDER SMALL-COUNT")
    folder, count = sys.argv[1], int(sys.argv[2])
    os.makedirs(os.path.join(folder, "small"), exist_ok=True)
    large(os.path.join(folder, "large.wrl"))
    rng = random.Random(59)
    for k in range(count):
        small(os.path.join(folder, "small", "part%04d.wrl" % k), rng)


if __name__ == "__main__":
    main()
