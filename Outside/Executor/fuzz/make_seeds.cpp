// Writes the seeds of the executor's fuzz target into the first folder given: assembled programs of every
// kind of instruction, and a few refused ones, each as the fuzz target's three length-prefixed sections. Into
// the second go a text and a binary scene file holding a compiled object of fixed instructions only, seeds
// for the scene readers' fuzz targets.
#include "Executor/fuzz/fuzzsetup.h"

#include "Executor/tests/assembler/hxlassembler.h"
#include "Executor/tests/assembler/hxlprograms.h"

#include "Executor/hxlobject.h"

#include "SceneStore/arcstdbin.h"
#include "SceneStore/arcstdout.h"
#include "SceneStore/scenestore.h"

#include "Core/io/stream.h"
#include "Core/model/entity.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

using namespace Quillomere;

namespace
{

using SvxSeed = Test::Programs::SvxProgram;

// Refused programs; the accepted ones are the assembler's programs of every kind.
const SvxSeed kRefused[] = {
    {"refused jump", "f: function 8 0\njmp 1\npush_D 1.5\nreturn_v 0"},
    {"refused argument", "f: function 4 0\nargument -8\ndrop_I\nreturn_v 0"},
    {"refused table",
     "f: function 4 0\npush_1\nswitch $t\nb: return_v 0\n.data\n.int 0\nt: .int 3\n.int @b-@b"},
};

// A world as the scene readers' fuzz targets can read it: no modules (they load none), fixed opcodes only.
const char* const kSceneObject = R"(
spin:   function 4 0
top:    push_1
        jz @end
        staticvar $x
        drop_I
        jmp @top
end:    return_v 0
.data   .int 4
x:      .int 0
.public spin ()v spin
.public value i x)";

void WriteFile(const std::filesystem::path& path, const std::string& strBytes)
{
    std::ofstream(path, std::ios::binary) << strBytes;
}

std::string Save(CvxWorld& world,
                 std::unique_ptr<CvxArchiveStdOut> (*pfnWriter)(std::unique_ptr<CvxOutputStream>))
{
    auto pStream = std::make_unique<CvxMemoryOutputStream>();
    CvxMemoryOutputStream* pOut = pStream.get();
    std::unique_ptr<CvxArchiveStdOut> pWriter = pfnWriter(std::move(pStream));
    pWriter->Save(world);
    pWriter->Close();
    return pOut->Data();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: executor_fuzz_seeds FOLDER SCENE-FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    const std::filesystem::path sceneFolder(argv[2]);
    // Seeds of an earlier run go, so that the folder holds exactly this run's.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(sceneFolder);
    Fuzz::StartCore();
    (new CvxModuleSceneStore(&CvxCore::wldSystem()))->RegisterResources();
    std::vector<SvxSeed> aSeeds(std::begin(Test::Programs::kEveryKind), std::end(Test::Programs::kEveryKind));
    aSeeds.insert(aSeeds.end(), std::begin(kRefused), std::end(kRefused));
    int32_t iSeed = 0;
    for (const SvxSeed& seed : aSeeds)
    {
        const Test::SvxAssembly assembly = Test::Assemble(seed.pszSource);
        Fuzz::SvxSections sections;
        for (int32_t i = 0; i < 3; ++i)
            sections.ab[i] = assembly.Bytes(i + 1);
        const std::vector<uint8_t> ab = Fuzz::JoinSections(sections);
        WriteFile(folder / ("seed" + std::to_string(++iSeed) + ".hxl"), std::string(ab.begin(), ab.end()));
    }

    auto* pWorld = new CvxWorld(CvxString(u"Compiled"));
    auto* pObject = new CvxAttrHXLObject(new CvxEntity(pWorld->pentCreateSceneRoot(), CvxString(u"Thing")));
    Test::Assemble(kSceneObject).WriteTo(*pObject);
    if (!pObject->HoldsCode())
    {
        std::cerr << "executor_fuzz_seeds: the scene seed's code was refused\n";
        return 1;
    }
    WriteFile(sceneFolder / "compiled.qws",
              Save(*pWorld,
                   [](std::unique_ptr<CvxOutputStream> p) -> std::unique_ptr<CvxArchiveStdOut>
                   { return std::make_unique<CvxArchiveStdOut>(std::move(p)); }));
    WriteFile(sceneFolder / "compiled.qwb",
              Save(*pWorld,
                   [](std::unique_ptr<CvxOutputStream> p) -> std::unique_ptr<CvxArchiveStdOut>
                   { return std::make_unique<CvxArchiveStdOutBin>(std::move(p)); }));
    WriteFile(folder / ".made", "");
    return 0;
}
