// Benchmark of software rendering against Mesa's llvmpipe on one thread: whole 640 x 480 frames (Process and
// Present) of 100,000 small lit triangles through blitrender's software device at 16 and 32 bits, and the
// same triangles through OpenGL's fixed-function lighting on an EGL surfaceless pbuffer. Each reports its
// triangles per second (Mtri/s); the software runs also their ratio to llvmpipe's rate in the same run.
#include "Renderer/bench/benchview.h"

#include "Attributes/colors.h"
#include "Attributes/facets.h"
#include "Attributes/materials.h"
#include "Attributes/normals.h"
#include "Attributes/transforms.h"
#include "Attributes/vertices.h"
#include "Core/model/entity.h"
#include "Core/model/polyfacet.h"
#include "Core/model/propvalue.h"
#include "Core/model/world.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace
{

using namespace Quillomere;

// Triangles of a grid of 224 x 224 cells, two to a cell, filling the view at z = -10: about 3 pixels each.
constexpr int32_t kCells = 224;
constexpr int32_t kTriangles = kCells * kCells * 2;
constexpr float kSide = 10.0f;

struct SvxMesh
{
    std::vector<CvxVector3D> avecVertices, avecNormals;
    std::vector<int32_t> aiTriangles;
};

const SvxMesh& Mesh()
{
    static const SvxMesh s_mesh = []
    {
        SvxMesh mesh;
        for (int32_t j = 0; j <= kCells; ++j)
            for (int32_t i = 0; i <= kCells; ++i)
            {
                mesh.avecVertices.emplace_back(kSide * float(i) / kCells - kSide / 2,
                                               kSide * float(j) / kCells - kSide * 0.375f, -10.0f);
                mesh.avecNormals.emplace_back(0.1f * float(i % 5) - 0.2f, 0.1f * float(j % 3) - 0.1f, 1.0f);
            }
        for (int32_t j = 0; j < kCells; ++j)
            for (int32_t i = 0; i < kCells; ++i)
            {
                const int32_t a = j * (kCells + 1) + i, b = a + 1, c = a + kCells + 2, d = a + kCells + 1;
                mesh.aiTriangles.insert(mesh.aiTriangles.end(), {a, b, c, a, c, d});
            }
        return mesh;
    }();
    return s_mesh;
}

void SetInt(CvxAttribute& attribute, std::initializer_list<int32_t> aiPath, int32_t i)
{
    std::vector<int32_t> ai(aiPath);
    ai.push_back(0);
    attribute.SetPropertyValue(ai.data(), CvxPropertyValueInt(i));
}

// The mesh in a world of its own, lit by the headlight through a grey material.
CvxWorld* MeshWorld()
{
    auto* pWorld = new CvxWorld(CvxString("RasterBench"));
    CvxEntity* pMesh = new CvxEntity(pWorld->pentCreateSceneRoot(), CvxString("mesh"));
    const SvxMesh& mesh = Mesh();
    new CvxAttrVerticesSimple(pMesh, mesh.avecVertices.data(),
                              static_cast<int32_t>(mesh.avecVertices.size()));
    new CvxAttrNormalsSimple(pMesh, mesh.avecNormals.data(), static_cast<int32_t>(mesh.avecNormals.size()));
    std::vector<CvxFacet> afac;
    for (size_t i = 0; i < mesh.aiTriangles.size(); i += 3)
    {
        const int32_t* p = &mesh.aiTriangles[i];
        afac.emplace_back(p[0], p[1], p[2], p[0], p[1], p[2]);
    }
    (new CvxAttrFacets(pMesh))->SetFacets(1, afac.data(), static_cast<int32_t>(afac.size()));
    CvxEntity* pMaterial = new CvxEntity(pWorld->pentCreateMaterialRoot(), CvxString("grey"));
    CvxColorRGB grey, white, black;
    grey.SetcolColor(CvxColor(0.7f, 0.6f, 0.5f));
    white.SetcolColor(CvxColor(1.0f, 1.0f, 1.0f));
    const CvxColorComponent* apColours[] = {&grey, &white, &black};
    new CvxAttrColors(pMaterial, apColours, 3);
    new CvxAttrMaterialSurface(pMaterial);
    auto* pTable = new CvxAttrMaterialReference(pMesh);
    using C = CvxAttrMaterialReference;
    SetInt(*pTable, {C::kPropNumMaterials}, 1);
    SetInt(*pTable, {C::kPropMaterial, 0, C::kPropID}, pMaterial->EntityID().ID());
    SetInt(*pTable, {C::kPropMaterial, 0, C::kPropColor}, -1);
    return pWorld;
}

// llvmpipe's triangles per second in this run, once measured.
double g_dLlvmpipeRate = 0.0;

// Triangles per second over the timed loop, reported in millions; the rate.
double ReportRate(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double dRate = dSeconds > 0.0 ? double(state.iterations()) * kTriangles / dSeconds : 0.0;
    state.SetItemsProcessed(state.iterations() * kTriangles);
    state.counters["Mtri/s"] = dRate / 1.0e6;
    return dRate;
}

void SoftwareFrames(benchmark::State& state)
{
    Bench::CvxBenchView view(0x20F24, static_cast<int32_t>(state.range(0)));
    CvxMultiRenderer& renderer = view.Renderer();
    CvxWorld* pWorld = MeshWorld();
    renderer.SetRoot(pWorld->pentSceneRoot()->EntityID());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        renderer.Process();
        renderer.Present();
    }
    const double dRate = ReportRate(state, start);
    if (g_dLlvmpipeRate > 0.0)
        state.counters["ratio"] = dRate / g_dLlvmpipeRate;
    delete pWorld;
}

// An OpenGL context of llvmpipe on one thread over a 640 x 480 pbuffer; false when there is none.
bool MakeLlvmpipeContext()
{
    setenv("LP_NUM_THREADS", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    auto pfnGetPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (pfnGetPlatformDisplay == nullptr)
        return false;
    EGLDisplay display = pfnGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) == EGL_FALSE ||
        eglBindAPI(EGL_OPENGL_API) == EGL_FALSE)
        return false;
    const EGLint aiConfig[] = {EGL_SURFACE_TYPE,
                               EGL_PBUFFER_BIT,
                               EGL_RED_SIZE,
                               8,
                               EGL_GREEN_SIZE,
                               8,
                               EGL_BLUE_SIZE,
                               8,
                               EGL_DEPTH_SIZE,
                               16,
                               EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_BIT,
                               EGL_NONE};
    EGLConfig config;
    EGLint cConfigs = 0;
    if (eglChooseConfig(display, aiConfig, &config, 1, &cConfigs) == EGL_FALSE || cConfigs < 1)
        return false;
    const EGLint aiSurface[] = {EGL_WIDTH, 640, EGL_HEIGHT, 480, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, aiSurface);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    return surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT &&
           eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
}

void LlvmpipeFrames(benchmark::State& state)
{
    static const bool s_fContext = MakeLlvmpipeContext();
    if (!s_fContext)
        return state.SkipWithError("no EGL surfaceless llvmpipe context");
    const SvxMesh& mesh = Mesh();
    std::vector<float> afVertices, afNormals;
    for (const int32_t i : mesh.aiTriangles)
    {
        const CvxVector3D& v = mesh.avecVertices[size_t(i)];
        const CvxVector3D& n = mesh.avecNormals[size_t(i)];
        afVertices.insert(afVertices.end(), {v.x(), v.y(), v.z()});
        afNormals.insert(afNormals.end(), {n.x(), n.y(), n.z()});
    }
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.375, 0.375, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    const GLfloat afDiffuse[] = {0.7f, 0.6f, 0.5f, 1.0f}, afSpecular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afSpecular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 5.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, afVertices.data());
    glNormalPointer(GL_FLOAT, 0, afNormals.data());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
        glFinish();
    }
    g_dLlvmpipeRate = ReportRate(state, start);
}

// llvmpipe first, so that the software runs can give their ratio to it.
BENCHMARK(LlvmpipeFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SoftwareFrames)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
