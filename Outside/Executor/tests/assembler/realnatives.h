// The natives the executor knows, with the handlers of the compiler and the library, registered by stand-ins
// of those two modules: for programs that are to take the fast loop's inline forms. A program using it links
// the compiler's and the library's code.
#pragma once

#include "Executor/knownnatives.h"
#include "Executor/opcodes.h"

#include "Hxl/Compiler/nativeops.h"
#include "Hxl/Library/libraryfunctions.h"

#include "Core/model/core.h"
#include "Core/model/module.h"
#include "Core/model/registry.h"

#include <cstdint>
#include <vector>

namespace Quillomere::Test
{

class CvxRealNatives
{
public:
    CvxRealNatives()
        : m_pCompiler(new CvxModule(&CvxCore::wldSystem(), CvxString(HXLKnownModules::kCompiler),
                                    CvxString(u"test"), CvxString(u"test"), 1, 0)),
          m_pLibrary(new CvxModule(&CvxCore::wldSystem(), CvxString(HXLKnownModules::kLibrary),
                                   CvxString(u"test"), CvxString(u"test"), 1, 0))
    {
        int32_t cOperators = 0;
        const SvxNativeOperator* pOperators = NativeOperators(&cOperators);
        for (int32_t i = 0; i < cOperators; ++i)
            Register(pOperators[i].pszName, pOperators[i].pszSignature, pOperators[i].pfnHandler,
                     m_pCompiler);
        for (const SvxLibraryFunction& row : LibraryFunctions())
            Register(row.name, row.signature, row.handler, m_pLibrary);
    }
    CvxRealNatives(const CvxRealNatives&) = delete;
    CvxRealNatives& operator=(const CvxRealNatives&) = delete;
    ~CvxRealNatives()
    {
        if (CvxOpcodeTable* pTable = CvxOpcodeTable::pActive())
            for (int32_t opcode : m_aiOpcodes)
                pTable->Remove(opcode);
        CvxRegistryWriteLock lock(CvxCore::pRegistry());
        delete m_pCompiler;
        delete m_pLibrary;
    }

private:
    // Only the names the executor knows from that module: the others stay free for the test natives.
    void Register(const char16_t* pszName, const char16_t* pszSignature, PvxNativeFunction pfnHandler,
                  CvxModule* pModule)
    {
        const CvxString strName = CvxString(pszName) + CvxString(u"@") + CvxString(pszSignature);
        CvxOpcodeTable* pTable = CvxOpcodeTable::pActive();
        if (pTable == nullptr || RecogniseNative(strName, pModule) == evxKnownNone)
            return;
        const int32_t opcode = pTable->Register(strName, pfnHandler, pModule, nullptr);
        if (opcode >= 0)
            m_aiOpcodes.push_back(opcode);
    }

    CvxModule* m_pCompiler;
    CvxModule* m_pLibrary;
    std::vector<int32_t> m_aiOpcodes;
};

} // namespace Quillomere::Test
