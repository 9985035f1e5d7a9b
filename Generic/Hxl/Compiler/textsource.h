// CvxHXLTextSource, a source interface over a text held in memory, and SvxHXLFrontEnd, a scanner and a parser
// over such a text: for the tools, the benchmarks and the tests that scan text they were given rather than an
// attribute's.
#pragma once

#include "Hxl/Compiler/parser.h"
#include "Hxl/Compiler/scanner.h"

#include "Core/base/ustring.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <cstdint>

namespace Quillomere
{

class CvxHXLTextSource : public CvxSourceInterface
{
public:
    explicit CvxHXLTextSource(const CvxConstantString& strText) : m_strText(strText) {}

    void Rewind(CvxContextInterface*) override { m_iRead = 0; }
    // The next character, 0 at the end of the text (or at a 0 in it).
    CvxSourceInterface& operator>>(char16_t& ch) override
    {
        ch = m_iRead < m_strText.Length() ? m_strText[m_iRead] : u'\0';
        if (ch != 0)
            ++m_iRead;
        return *this;
    }

private:
    CvxString m_strText;
    int32_t m_iRead = 0;
};

// A scanner and a parser over one text, as a compile makes them, with no world and an error list of their
// own.
struct SvxHXLFrontEnd
{
    explicit SvxHXLFrontEnd(const CvxConstantString& strText)
        : source(strText), scanner(source), parser(scanner, errors, nullptr)
    {
        scanner.SetParser(&parser);
    }
    SvxHXLFrontEnd(const SvxHXLFrontEnd&) = delete;
    SvxHXLFrontEnd& operator=(const SvxHXLFrontEnd&) = delete;

    CvxHXLTextSource source;
    CvxErrorList errors;
    CvxHXLScanner scanner;
    CvxHXLParser parser;
};

// Starts the core as the host does, with the executor and the compiler loaded into the system world from the
// module folder, so that a front end finds the natives; CvxCore::FreeResources ends it. With fLibrary the
// run-time library is loaded too, for programs that call its functions.
inline void StartCoreWithCompiler(const CvxConstantString& strModuleFolder, bool fLibrary = false)
{
    CvxCore::RegisterResources();
    new CvxRegistryString(CvxString(RegistryPaths::kMacroLibPath), CvxString(strModuleFolder));
    CvxWorld& system = CvxCore::wldSystem();
    const char16_t* const apszModules[] = {u"executor", u"compiler", u"library"};
    for (int32_t i = 0; i < (fLibrary ? 3 : 2); ++i)
        CvxLoadModuleLibrary::Create(CvxString(apszModules[i]), CvxString(apszModules[i]))
            ->LinkLastChild(system.pmodLoadModuleRoot());
    system.LoadModules();
    system.RegisterModulesResources();
    system.AcquireModulesResources();
}

} // namespace Quillomere
