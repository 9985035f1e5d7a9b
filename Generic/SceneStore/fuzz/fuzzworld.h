// The process the scene readers' fuzz targets run in: a started core with the scene store's descriptions, the
// HXL executor (compiled code in scene files is outside input too), the test attribute types, and a module
// folder without libraries; each input is read into a fresh world, which
// is written back in every form when it read whole, and everything the input made is taken away again.
#pragma once

#include "SceneStore/arcstdbin.h"
#include "SceneStore/arcstdin.h"
#include "SceneStore/arcstdout.h"
#include "SceneStore/scenestore.h"

#include "SceneStore/tests/modules/sceneattrs.h"

#include "Executor/executormodule.h"

#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace Quillomere::Fuzz
{

inline void StartCore()
{
    CvxCore::RegisterResources();
    // Module locations in the inputs resolve inside this empty folder: no input loads a library.
    static std::string s_strFolder = []
    {
        char acTemplate[] = "/tmp/scenestore-fuzz-XXXXXX";
        const char* psz = ::mkdtemp(acTemplate);
        return std::string(psz != nullptr ? psz : "/nonexistent");
    }();
    new CvxRegistryString(CvxString(u"Macros/LibPath"), CvxString::FromUTF8(s_strFolder));
    (new CvxModuleSceneStore(&CvxCore::wldSystem()))->RegisterResources();
    (new CvxModuleExecutor(&CvxCore::wldSystem()))->RegisterResources();
    SceneTest::RegisterTypes(nullptr);
}

inline void Write(CvxWorld& world, std::unique_ptr<CvxArchiveStdOut> pWriter)
{
    pWriter->Save(world);
    pWriter->Close();
}

inline void ReadOne(const uint8_t* pData, size_t cBytes, bool fBinary)
{
    CvxWorld* pWorld = new CvxWorld(CvxString());
    try
    {
        auto pStream = std::make_unique<CvxMemoryInputStream>(pData, cBytes);
        const CvxURL url(CvxString(fBinary ? u"fuzz.qwb" : u"fuzz.qws"));
        std::unique_ptr<CvxArchiveStdIn> pReader =
            fBinary ? std::make_unique<CvxArchiveStdInBin>(std::move(pStream), url)
                    : std::make_unique<CvxArchiveStdIn>(std::move(pStream), url);
        pReader->Load(*pWorld);
        pReader.reset();
        Write(*pWorld, std::make_unique<CvxArchiveStdOut>(std::make_unique<CvxMemoryOutputStream>()));
        Write(*pWorld, std::make_unique<CvxArchiveStdOutBin>(std::make_unique<CvxMemoryOutputStream>()));
        Write(*pWorld, std::make_unique<CvxArchiveStdOutRelease>(std::make_unique<CvxMemoryOutputStream>()));
    }
    catch (const XvxException&)
    {
        // The readers' and the core's reports of bad input: expected.
    }
    try
    {
        CvxWorld::Delete(pWorld);
    }
    catch (const XvxException&)
    {
    }
    // Public symbols an input made stay in the registry otherwise, and would pile up run after run.
    if (CvxRegistryEntry* pSymbols = CvxCore::Registry().Find(RegistryPaths::PublicSymbolsName()))
    {
        while (CvxRegistryEntry* pEntry = dynamic_cast<CvxRegistryEntry*>(pSymbols->Child()))
        {
            pEntry->Destroy();
            pEntry->UnLink();
            delete pEntry;
        }
    }
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
        pErrors->Reset();
}

} // namespace Quillomere::Fuzz
