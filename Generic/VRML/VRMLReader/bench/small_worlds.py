#!/usr/bin/env python3
"""Small-world timings: writes a one-Group world, a world of 4,096 Transforms that USE one mesh and a
CAD-like world of many small Shapes into a folder, then times `nivrel check` on each (best of N runs).

    small_worlds.py NIVREL [FOLDER] [--runs N] [--shapes N]
"""
import argparse
import os
import random
import subprocess
import sys
import time


def one_group():
    return "#VRML V2.0 utf8\nGroup {}\n"


def transforms_using_one_mesh(count=4096):
    out = ["#VRML V2.0 utf8\n",
           "DEF Mesh Shape {\n appearance Appearance { material Material { diffuseColor 0.8 0.2 0.2 } }\n",
           " geometry IndexedFaceSet {\n  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0,"
           " 0 0 1, 1 0 1, 1 1 1, 0 1 1 ] }\n",
           "  coordIndex [ 0 1 2 3 -1, 4 5 6 7 -1, 0 1 5 4 -1, 2 3 7 6 -1, 0 3 7 4 -1, 1 2 6 5 -1 ]\n }\n}\n"]
    side = 16
    for i in range(count):
        x, y, z = i % side, (i // side) % side, i // (side * side)
        out.append("Transform { translation %d %d %d children USE Mesh }\n" % (x * 2, y * 2, z * 2))
    return "".join(out)


def unit(rnd):
    x, y, z = rnd.uniform(0.1, 1), rnd.uniform(-1, 1), rnd.uniform(-1, 1)
    n = (x * x + y * y + z * z) ** 0.5
    return x / n, y / n, z / n


def cad_like(shapes, seed=7):
    """Shapes as CAD exporters write them: a few DEF'd Materials used again, face sets with normals."""
    rnd = random.Random(seed)
    out = ["#VRML V2.0 utf8\n"]
    for m in range(8):
        out.append("DEF Mat%d Appearance { material Material { diffuseColor %.3f %.3f %.3f } }\n"
                   % (m, rnd.random(), rnd.random(), rnd.random()))
    out.append("Group { children [\n")
    for s in range(shapes):
        pts = ", ".join("%.4f %.4f %.4f" % (rnd.uniform(-50, 50), rnd.uniform(-50, 50), rnd.uniform(-50, 50))
                        for _ in range(8))
        nrm = ", ".join("%.6f %.6f %.6f" % unit(rnd) for _ in range(8))
        idx = ", ".join("%d, %d, %d, -1" % (rnd.randrange(8), rnd.randrange(8), rnd.randrange(8))
                        for _ in range(6))
        out.append("Transform { translation %.3f %.3f %.3f children Shape {\n appearance USE Mat%d\n"
                   " geometry IndexedFaceSet {\n  coord Coordinate { point [ %s ] }\n"
                   "  normal Normal { vector [ %s ] }\n  coordIndex [ %s ]\n  normalIndex [ %s ]\n } } }\n"
                   % (rnd.uniform(-100, 100), rnd.uniform(-100, 100), rnd.uniform(-100, 100),
                      rnd.randrange(8), pts, nrm, idx, idx))
    out.append("] }\n")
    return "".join(out)


def best_time(cmd, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("nivrel")
    parser.add_argument("folder", nargs="?", default="/tmp/small-worlds")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--shapes", type=int, default=1000)
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    worlds = {"one-group.wrl": one_group(), "transforms-4096.wrl": transforms_using_one_mesh(),
              "cad-like.wrl": cad_like(args.shapes)}
    for name, text in worlds.items():
        path = os.path.join(args.folder, name)
        with open(path, "w", encoding="latin-1") as f:
            f.write(text)
        seconds = best_time([args.nivrel, "check", path], args.runs)
        print("%-22s %8d bytes %9.1f ms" % (name, len(text), seconds * 1000.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
