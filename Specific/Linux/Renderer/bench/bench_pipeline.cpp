// Benchmarks of the polygon pipeline: facets per second from a mesh's arrays to packed device points in
// blitrender's deferred lists, for a grid of quadrilaterals with shared vertices and per-vertex normals, lit
// by the headlight with a material of the scene, or unlit with the default material, wholly in view or spread
// over the view's edges so that a good part of its facets is clipped.
#include "Renderer/bench/benchview.h"

#include "Attributes/colors.h"
#include "Attributes/facets.h"
#include "Attributes/materials.h"
#include "Attributes/normals.h"
#include "Attributes/transforms.h"
#include "Attributes/vertices.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/polyfacet.h"
#include "Core/model/propvalue.h"
#include "Core/model/world.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <vector>

namespace
{

using namespace Quillomere;

void SetInt(CvxAttribute& attribute, std::initializer_list<int32_t> aiPath, int32_t i)
{
    std::vector<int32_t> ai(aiPath);
    ai.push_back(0);
    attribute.SetPropertyValue(ai.data(), CvxPropertyValueInt(i));
}

// A grey material below "MATERIAL_ROOT": its colours and a default surface.
CvxEntity* GreyMaterial(CvxWorld& world)
{
    CvxEntity* pMaterial = new CvxEntity(world.pentCreateMaterialRoot(), CvxString("grey"));
    CvxColorRGB grey, white, black;
    grey.SetcolColor(CvxColor(0.6f, 0.6f, 0.6f));
    white.SetcolColor(CvxColor(1.0f, 1.0f, 1.0f));
    const CvxColorComponent* apColours[] = {&grey, &white, &black};
    new CvxAttrColors(pMaterial, apColours, 3);
    // Its specular colour is the white one.
    SetInt(*new CvxAttrMaterialSurface(pMaterial), {CvxAttrMaterialSurface::kPropSpecularColor}, 1);
    return pMaterial;
}

// A grid of n x n quadrilaterals of the given size at z = -10 facing the eye, in a world of its own.
CvxWorld* Grid(int32_t n, float fSize, bool fLit)
{
    static int32_t s_iWorld = 0;
    auto* pWorld = new CvxWorld(CvxString(("Pipeline" + std::to_string(++s_iWorld)).c_str()));
    CvxEntity* pRoot = pWorld->pentCreateSceneRoot();
    CvxEntity* pMesh = new CvxEntity(pRoot, CvxString("mesh"));
    (new CvxAttrPos(pMesh))->SetPosition(CvxVector3D(-fSize * 0.5f, -fSize * 0.5f, -10.0f));
    std::vector<CvxVector3D> avecVertices, avecNormals;
    for (int32_t j = 0; j <= n; ++j)
        for (int32_t i = 0; i <= n; ++i)
        {
            avecVertices.emplace_back(fSize * float(i) / float(n), fSize * float(j) / float(n), 0.0f);
            avecNormals.emplace_back(0.0f, 0.1f * float(i % 3), 1.0f);
        }
    new CvxAttrVerticesSimple(pMesh, avecVertices.data(), static_cast<int32_t>(avecVertices.size()));
    new CvxAttrNormalsSimple(pMesh, avecNormals.data(), static_cast<int32_t>(avecNormals.size()));
    std::vector<CvxFacet> afac;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            afac.emplace_back(a, b, c, d, a, b, c, d);
        }
    auto* pFacets = new CvxAttrFacets(pMesh);
    pFacets->SetFacets(1, afac.data(), static_cast<int32_t>(afac.size()));
    if (fLit)
    {
        auto* pTable = new CvxAttrMaterialReference(pMesh);
        using C = CvxAttrMaterialReference;
        SetInt(*pTable, {C::kPropNumMaterials}, 1);
        SetInt(*pTable, {C::kPropMaterial, 0, C::kPropID}, GreyMaterial(*pWorld)->EntityID().ID());
        SetInt(*pTable, {C::kPropMaterial, 0, C::kPropColor}, -1);
    }
    return pWorld;
}

void Facets(benchmark::State& state, float fSize, bool fLit)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    Bench::CvxBenchView view;
    CvxMultiRenderer& renderer = view.Renderer();
    CvxWorld* pWorld = Grid(n, fSize, fLit);
    renderer.SetRoot(pWorld->pentSceneRoot()->EntityID());
    for (auto _ : state)
        renderer.Process();
    state.SetItemsProcessed(state.iterations() * n * n);
    state.counters["facets"] = double(n) * n;
    delete pWorld;
}

void LitInView(benchmark::State& state)
{
    Facets(state, 10.0f, true);
}

void UnlitInView(benchmark::State& state)
{
    Facets(state, 10.0f, false);
}

// Four times the view's width: most facets lie outside and are rejected, those across the edges are clipped.
void LitAcrossTheEdges(benchmark::State& state)
{
    Facets(state, 60.0f, true);
}

BENCHMARK(LitInView)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(UnlitInView)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(LitAcrossTheEdges)->Arg(128)->Unit(benchmark::kMicrosecond);

} // namespace
