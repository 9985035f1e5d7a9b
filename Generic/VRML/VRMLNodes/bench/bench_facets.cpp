// Benchmarks of the IndexedFaceSet build: a rolling terrain of triangles with crease-angle normals and
// default texture coordinates generated into the geometry module's attributes, from 10,000 to 1,000,000
// triangles, counted as triangles per second so that the sizes compare.
#include "VRMLNodes/indexedfaceset.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/world.h"
#include "ShapeGen/tests/geometry_module.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using namespace Quillomere;
using Set = CvxAttrIndexedFaceSet;

// The core, the face set's description and the geometry module, once for the program.
CvxWorld& World()
{
    static CvxWorld* s_pWorld = []
    {
        CvxCore::RegisterResources();
        Set::RegisterDescription();
        static Test::CvxGeometryModule s_geometry;
        return new CvxWorld(CvxString(u"Bench"));
    }();
    return *s_pWorld;
}

// A terrain of w x h squares, two triangles each, on an entity of its own, with a crease angle of 30 degrees.
Set* Terrain(int32_t w, int32_t h)
{
    auto* pEntity = new CvxEntity(World().pentRoot());
    CvxAttribute* pVertices = dynamic_cast<CvxAttributeDescription*>(
                                  CvxCore::Registry().Find(CvxString("Attributes/Geometry/Vertices/Simple")))
                                  ->Create(pEntity);
    const int32_t cColumns = w + 1;
    pVertices->SetImmediatePropertyValue(CvxPropertyValueInt(cColumns * (h + 1)), {1});
    for (int32_t r = 0; r <= h; ++r)
        for (int32_t c = 0; c < cColumns; ++c)
        {
            const float y = 3.0f * std::sin(0.05f * float(c)) * std::cos(0.07f * float(r));
            pVertices->SetImmediatePropertyValue(CvxPropertyValueVector3D(CvxVector3D(float(c), y, float(r))),
                                                 {2, r * cColumns + c});
        }
    auto* pSet = new Set(pEntity);
    const int32_t cIndices = 8 * w * h;
    pSet->SetImmediatePropertyValue(CvxPropertyValueInt(cIndices), {Set::kPropCoordIndex, -1});
    int32_t p = 0;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
        {
            const int32_t a = r * cColumns + c, b = a + cColumns;
            for (int32_t i : {a, b, a + 1, -1, b, b + 1, a + 1, -1})
                pSet->SetImmediatePropertyValue(CvxPropertyValueInt(i), {Set::kPropCoordIndex, p++});
        }
    pSet->SetImmediatePropertyValue(CvxPropertyValueFloat(30.0f), {Set::kPropCreaseAngle});
    return pSet;
}

// Building a face set again after its CoordIndex changed: the facets, the crease normals and the texture
// coordinates it generated are all made afresh.
void BuildTerrain(benchmark::State& state)
{
    Set* pSet = Terrain(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    pSet->Build();
    for (auto _ : state)
    {
        pSet->Build();
        benchmark::DoNotOptimize(pSet->OFacets(nullptr).Data());
    }
    const int32_t cTriangles = pSet->NumOFacets(nullptr);
    state.counters["triangles"] = static_cast<double>(cTriangles);
    state.SetItemsProcessed(state.iterations() * cTriangles);
    delete pSet->Entity();
}

BENCHMARK(BuildTerrain)->Args({50, 100})->Args({200, 250})->Args({500, 1000})->Unit(benchmark::kMillisecond);

} // namespace
