// A generated IndexedFaceSet file of a given size, as CAD exporters write them, for the reader's benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Quillomere
{

// Coordinates as CAD exporters write them (six significant digits, some in exponent form, negative ones),
// then the face indices, each face ending in -1, with the exporters' commas and indentation.
inline std::string IndexedFaceSetFile(size_t cBytes)
{
    std::string s =
        "#VRML V2.0 utf8\n# exported\nShape {\n  geometry IndexedFaceSet {\n    coord Coordinate {\n"
        "      point [\n";
    uint32_t uState = 12345;
    auto next = [&uState]
    {
        uState = uState * 1664525u + 1013904223u;
        return uState >> 8;
    };
    char line[96];
    const size_t cPoints = cBytes * 6 / 10;
    while (s.size() < cPoints)
    {
        const double x = (static_cast<int32_t>(next() % 2000000) - 1000000) / 1000.0;
        const double y = (next() % 1000000) / 1e7;
        const double z = (static_cast<int32_t>(next() % 2000000) - 1000000) * 37.0;
        std::snprintf(line, sizeof line, "        %.6g %.6g %.6g,\n", x, y, z);
        s += line;
    }
    s += "      ]\n    }\n    coordIndex [\n";
    while (s.size() < cBytes - 32)
    {
        std::snprintf(line, sizeof line, "      %u, %u, %u, -1,\n", next() % 500000, next() % 500000,
                      next() % 500000);
        s += line;
    }
    s += "    ]\n  }\n}\n";
    return s;
}

} // namespace Quillomere
