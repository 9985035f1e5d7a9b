// The whole reader, bytes to a world of nodes: a generated 13 MB IndexedFaceSet model, and a set of 1,000
// small models of about 10 kB each (a few shapes with their appearances, transforms and short face sets).
#include "VRMLReader/bench/ifsfile.h"

#include "VRMLReader/tests/reader_process.h"

#include "VRMLProtos/vrmltext.h"

#include "Core/model/errorlist.h"
#include "VRMLNodes/vrmladapter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

// One small model: transforms of shapes with materials and short face sets, about cBytes long.
std::string SmallModel(uint32_t uSeed, size_t cBytes)
{
    std::string s = "#VRML V2.0 utf8\n";
    char line[128];
    uint32_t uState = uSeed;
    auto next = [&uState]
    {
        uState = uState * 1664525u + 1013904223u;
        return uState >> 8;
    };
    for (int iPart = 0; s.size() < cBytes; ++iPart)
    {
        std::snprintf(line, sizeof line,
                      "DEF Part%d Transform {\n  translation %.4g %.4g %.4g\n  children Shape {\n", iPart,
                      (next() % 1000) / 10.0, (next() % 1000) / 10.0, (next() % 1000) / 10.0);
        s += line;
        std::snprintf(line, sizeof line,
                      "    appearance Appearance { material Material { diffuseColor %.3g %.3g %.3g } }\n",
                      (next() % 100) / 100.0, (next() % 100) / 100.0, (next() % 100) / 100.0);
        s += line;
        s += "    geometry IndexedFaceSet {\n      coord Coordinate { point [\n";
        for (int i = 0; i < 24; ++i)
        {
            std::snprintf(line, sizeof line, "        %.5g %.5g %.5g,\n", (next() % 20000) / 100.0 - 100.0,
                          (next() % 20000) / 100.0 - 100.0, (next() % 20000) / 100.0 - 100.0);
            s += line;
        }
        s += "      ] }\n      coordIndex [\n";
        for (int i = 0; i < 20; ++i)
        {
            std::snprintf(line, sizeof line, "        %u, %u, %u, -1,\n", next() % 24, next() % 24,
                          next() % 24);
            s += line;
        }
        s += "      ]\n    }\n  }\n}\n";
    }
    return s;
}

// Reads every file into its own world per iteration, with an error list and the compliance checks on when
// the argument is 1; the worlds are deleted outside the timing.
void ReadFiles(benchmark::State& state, const std::vector<std::string>& files)
{
    const bool fCompliance = state.range(0) != 0;
    Test::ReaderPrototypes();
    int64_t cBytes = 0;
    for (const std::string& file : files)
        cBytes += static_cast<int64_t>(file.size());
    std::vector<CvxWorld*> worlds(files.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < files.size(); ++i)
        {
            worlds[i] = new CvxWorld(CvxString());
            CvxErrorList errors;
            Test::ReadVRMLBytes(files[i].data(), files[i].size(), *worlds[i], &errors, fCompliance);
        }
        state.PauseTiming();
        for (CvxWorld* pWorld : worlds)
            CvxWorld::Delete(pWorld);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * cBytes);
}

void ReadLargeModel(benchmark::State& state)
{
    static const std::vector<std::string> s_files{IndexedFaceSetFile(13u << 20)};
    ReadFiles(state, s_files);
}
BENCHMARK(ReadLargeModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void ReadSmallModels(benchmark::State& state)
{
    static const std::vector<std::string> s_files = []
    {
        std::vector<std::string> files;
        for (uint32_t i = 0; i < 1000; ++i)
            files.push_back(SmallModel(i + 1, 10 * 1024));
        return files;
    }();
    ReadFiles(state, s_files);
}
BENCHMARK(ReadSmallModels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Transforms nested as deep as the argument around one Box, read with the VRML adapter on every node, as
// the module reads them: each completed node applies its fields (and links its children) again whenever a
// node around it completes, so the time per level shows what each relinking costs.
// The prototypes with the VRML adapter on every node that has one, as the module builds them.
CvxWorld* AdapterPrototypes()
{
    static CvxWorld* s_pProtos = []
    {
        Test::ReaderPrototypes();
        CvxAttrVRMLAdapter::RegisterDescription();
        CvxAttrVRMLAdapter::AcquireSymbols(nullptr);
        return NewVRMLPrototypeWorld(evxVRMLProtoFull);
    }();
    return s_pProtos;
}

// Reads the text into a new world per iteration with the adapter on every node; with the argument 1 the
// world's deletion is timed as well.
void ReadWithAdapter(benchmark::State& state, const std::string& s, bool fTimeDeletion)
{
    CvxWorld* pProtos = AdapterPrototypes();
    for (auto _ : state)
    {
        auto* pWorld = new CvxWorld(CvxString());
        CvxMemoryInputStream stream(s.data(), s.size());
        CvxVRMLScanner scanner(&stream);
        ParseVRMLFile(scanner, nullptr, *pWorld, pProtos, false);
        if (!fTimeDeletion)
            state.PauseTiming();
        CvxWorld::Delete(pWorld);
        if (!fTimeDeletion)
            state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(s.size()));
}

void ReadNestedTransforms(benchmark::State& state)
{
    const int64_t cLevels = state.range(0);
    std::string s = "#VRML V2.0 utf8\n";
    for (int64_t i = 0; i < cLevels; ++i)
        s += "Transform { children [ ";
    s += "Shape { geometry Box { } }";
    for (int64_t i = 0; i < cLevels; ++i)
        s += " ] }";
    s += "\n";
    ReadWithAdapter(state, s, false);
}
BENCHMARK(ReadNestedTransforms)
    ->RangeMultiplier(2)
    ->Range(250, 2000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The text read into a new world through the adapter's prototypes, and the event of that name of the node
// DEF'd as the name given; null when there is none (the world is made all the same).
CvxVRMLEvent* ReadNodeEvent(const std::string& s, const char16_t* pszNode, const char16_t* pszEvent,
                            CvxWorld*& pWorld)
{
    CvxWorld* pProtos = AdapterPrototypes();
    pWorld = new CvxWorld(CvxString());
    CvxMemoryInputStream stream(s.data(), s.size());
    CvxVRMLScanner scanner(&stream);
    ParseVRMLFile(scanner, nullptr, *pWorld, pProtos, false);
    CvxEntity* pNode = pWorld->FindEntity(CvxString(pszNode));
    auto* pTable = pNode != nullptr
                       ? dynamic_cast<CvxAttrEventInfo*>(pNode->FindAttributeType(CvxAttrEventInfo::TypeID()))
                       : nullptr;
    return pTable != nullptr ? pTable->FindEvent(CvxString(pszEvent)) : nullptr;
}

// One value after another into a read SpotLight's beamWidth: the event hands each to the node's adapter,
// whose rule turns the radians into the degrees of the light's property; the time is what the adapter adds
// to a value on its way.
void SendAdaptedValues(benchmark::State& state)
{
    CvxWorld* pWorld = nullptr;
    CvxVRMLEvent* pEvent =
        ReadNodeEvent("#VRML V2.0 utf8\nDEF L SpotLight { }\n", u"L", u"beamWidth", pWorld);
    if (pEvent == nullptr)
    {
        state.SkipWithError("no SpotLight read");
        CvxWorld::Delete(pWorld);
        return;
    }
    double dTime = 1.0;
    SvxVRMLSFFloat value{0.5f};
    for (auto _ : state)
    {
        value.m_value = static_cast<float>(dTime * 1e-6);
        pEvent->SetValue(&value, VRMLValueSize(evxSFFloat), dTime, pWorld, 0, 0);
        dTime += 1.0;
    }
    state.SetItemsProcessed(state.iterations());
    CvxWorld::Delete(pWorld);
}
BENCHMARK(SendAdaptedValues);

// A read Coordinate's points, as many as the argument, sent again and again: each value reaches the adapter
// of the IndexedFaceSet that names the Coordinate, whose sibling mirrors the points before the one triangle
// is built again; the time per point is what moving the points costs.
void SendMirroredPoints(benchmark::State& state)
{
    CvxWorld* pWorld = nullptr;
    CvxVRMLEvent* pEvent =
        ReadNodeEvent("#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord DEF C "
                      "Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] } }\n",
                      u"C", u"point", pWorld);
    std::string strPoints = "[";
    for (int64_t i = 0; i < state.range(0); ++i)
        strPoints += std::to_string(i % 7) + " " + std::to_string(i % 5) + " " + std::to_string(i % 3) + ",";
    strPoints += "]";
    CvxVRMLEvent* pSource = NewVRMLEvent(evxVRMLExposedField, evxMFVec3f);
    if (pEvent == nullptr || pSource == nullptr ||
        !SetVRMLEventFromText(*pSource, CvxString::FromUTF8(strPoints), 0.0, nullptr))
    {
        state.SkipWithError("no Coordinate read");
        delete pSource;
        CvxWorld::Delete(pWorld);
        return;
    }
    double dTime = 1.0;
    for (auto _ : state)
    {
        pEvent->SetValue(pSource, dTime, pWorld, 0, 0);
        dTime += 1.0;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    delete pSource;
    CvxWorld::Delete(pWorld);
}
BENCHMARK(SendMirroredPoints)->Arg(10)->Arg(10000);

// As many Transforms as the first argument, each using one DEF'd mesh: every USE copies the Shape from its
// definition and links it below one more parent. The second argument 1 times the world's deletion too.
void ReadTransformsSharingAMesh(benchmark::State& state)
{
    std::string s = "#VRML V2.0 utf8\n"
                    "DEF Mesh Shape { appearance Appearance { material Material { } }\n"
                    "  geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
                    "    coordIndex [ 0 1 2 3 -1 ] } }\n";
    char line[96];
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        std::snprintf(line, sizeof line, "Transform { translation %d 0 0 children USE Mesh }\n",
                      static_cast<int>(i));
        s += line;
    }
    ReadWithAdapter(state, s, state.range(1) != 0);
}
BENCHMARK(ReadTransformsSharingAMesh)
    ->Args({1024, 0})
    ->Args({4096, 0})
    ->Args({4096, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace
} // namespace Quillomere
