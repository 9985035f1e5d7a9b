// Text scene files for the tests that run nivrel over them: a world the caller fills, naming the modules it
// needs, written with the scene store's text writer.
#pragma once

#include "Hxl/Compiler/tests/compiler_fixture.h"

#include "SceneStore/arcstdout.h"
#include "SceneStore/scenestore.h"

#include "Core/io/stream.h"

#include "support/files.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace Quillomere::Test
{

// The file's path in the folder.
inline std::string WriteScene(const CvxTempFolder& folder, const std::string& strFile,
                              const char16_t* pszWorld, std::initializer_list<const char16_t*> apszModules,
                              const std::function<void(CvxWorld&)>& fnFill)
{
    CvxModuleSceneStore store(&CvxCore::wldSystem());
    store.RegisterResources();
    std::string strText;
    {
        CvxWorldPtr pWorld(new CvxWorld(CvxString(pszWorld)));
        for (const char16_t* pszModule : apszModules)
            CvxLoadModuleLibrary::Create(CvxString(pszModule), CvxString(pszModule))
                ->LinkLastChild(pWorld->pmodLoadModuleRoot());
        fnFill(*pWorld);
        auto pStream = std::make_unique<CvxMemoryOutputStream>();
        CvxMemoryOutputStream* pOut = pStream.get();
        CvxArchiveStdOut writer(std::move(pStream));
        writer.Save(*pWorld);
        EXPECT_TRUE(writer.Close());
        strText = pOut->Data();
    }
    store.FreeResources();
    return folder.Write(strFile, strText);
}

} // namespace Quillomere::Test
