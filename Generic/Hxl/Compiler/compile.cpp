// CompileProgram: the scanner and the parser over one source, and what a compile reports when it cannot go
// on.
#include "Hxl/Compiler/compile.h"

#include "Hxl/Compiler/parsenode.h"
#include "Hxl/Compiler/parser.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scanner.h"
#include "Hxl/Compiler/scopedefinition.h"
#include "Hxl/Compiler/statements.h"

#include "Executor/hxlobject.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"

#include <iostream>
#include <mutex>

namespace Quillomere
{

namespace
{

// Compiles raised on different threads, and registrations meanwhile, wait for each other: the compile-wide
// values of the node base and the native scope are shared. Recursive, since a compile may create a world
// whose creation compiles.
std::recursive_mutex& CompilerMutex()
{
    static std::recursive_mutex s_mutex;
    return s_mutex;
}

// For the span of a compile the standard error stream (the scanner's fatal messages) writes to standard
// output, where the compile's messages go.
class CvxErrorToOutput
{
public:
    CvxErrorToOutput() : m_pSaved(std::cerr.rdbuf(std::cout.rdbuf())) {}
    CvxErrorToOutput(const CvxErrorToOutput&) = delete;
    CvxErrorToOutput& operator=(const CvxErrorToOutput&) = delete;
    ~CvxErrorToOutput() { std::cerr.rdbuf(m_pSaved); }

private:
    std::streambuf* m_pSaved;
};

// For its span, the functions' bodies go once their code is written; a compile nested in it (a world created
// while it runs) leaves the setting as it found it.
class CvxReleaseBodies
{
public:
    CvxReleaseBodies() noexcept : m_fSaved(CvxParseFunctionDefinition::s_fReleaseBodies)
    {
        CvxParseFunctionDefinition::s_fReleaseBodies = true;
    }
    CvxReleaseBodies(const CvxReleaseBodies&) = delete;
    CvxReleaseBodies& operator=(const CvxReleaseBodies&) = delete;
    ~CvxReleaseBodies() { CvxParseFunctionDefinition::s_fReleaseBodies = m_fSaved; }

private:
    bool m_fSaved;
};

void WriteFatal(CvxErrorInterface& errors, int32_t iLine, const char16_t* pszText)
{
    errors << OpenList << iLine << kCompileFatal << CvxString(pszText) << CloseList;
}

// The world of the entity whose attribute carries the executable, or null.
CvxWorld* WorldOf(CvxExecutableInterface* pExecutable)
{
    auto* pAttribute = dynamic_cast<CvxAttribute*>(pExecutable);
    CvxEntity* pEntity = pAttribute != nullptr ? pAttribute->Entity() : nullptr;
    return pEntity != nullptr ? pEntity->World() : nullptr;
}

} // namespace

CvxCompilerLock::CvxCompilerLock()
{
    CompilerMutex().lock();
}

CvxCompilerLock::~CvxCompilerLock()
{
    CompilerMutex().unlock();
}

int32_t RunProgramPasses(CvxParseProgram& program, CvxExecutableInterface& executable,
                         CvxErrorInterface& errors, bool fEarlierErrors)
{
    const int32_t cErrorsAtStart = errors.cErrors();
    CvxParseNode::m_pProgBelongs = &program;
    CvxParseNode::SetWorld(program.pWorld());
    CvxParseNode::SetProgramScope(program.pProgramScope());
    program.TypeCheck(&errors);
    program.Optimise(&errors);
    program.ForgetResolutions();
    const int32_t cErrorsBefore = errors.cErrors();
    if (fEarlierErrors || cErrorsBefore > cErrorsAtStart)
        return program.OutputDiscarded(&errors);
    const int32_t cSize = program.Output(&executable, &errors, 0);
    const auto* pObject = dynamic_cast<const CvxAttrHXLObject*>(&executable);
    if (pObject != nullptr && !pObject->HoldsCode() && errors.cErrors() == cErrorsBefore)
        WriteFatal(errors, 0, u"Internal error: the executor refused the code of a program without errors.");
    return cSize;
}

EvxFunctor CompileProgram(SvxCompileInterfaces& interfaces, int32_t& iResult)
{
    CvxCompilerLock lock;
    interfaces.pSource->Rewind(nullptr);
    interfaces.pExecutable->Rewind(nullptr);
    if (interfaces.pDebug != nullptr)
        interfaces.pDebug->Rewind(nullptr);
    CvxErrorInterface& errors = *interfaces.pErrors;
    const int32_t cErrorsAtStart = errors.cErrors();

    CvxWorld* pWorld = WorldOf(interfaces.pExecutable);
    if (pWorld == nullptr)
    {
        WriteFatal(errors, 0, u"The compiled object belongs to no entity of a world.");
        iResult = kCompileFatal;
        return evxFunctorStop;
    }

    CvxParseOverloadedFuncRef::CvxSharing sharing;
    CvxHXLScanner scanner(*interfaces.pSource);
    CvxHXLParser parser(scanner, errors, pWorld);
    scanner.SetParser(&parser);
    CvxErrorToOutput redirect;
    CvxParseNode::m_pattDebug = interfaces.pDebug;

    const int32_t iParsed = parser.Parse();
    scanner.Finish();
    if (iParsed != CvxHXLParser::evxParseAccepted)
    {
        WriteFatal(errors, scanner.Line(), u"Unable to recover from previous syntax errors.");
        iResult = kCompileFatal;
    }
    else if (parser.CutTooDeep(parser.pProgram(), CvxHXLParser::kProgramNesting) || parser.IsTooDeep())
    {
        // The nesting was refused, once: the passes would recurse through it, and the tree lacks what was
        // cut.
        iResult = kCompileFatal;
    }
    else if (parser.pProgram() == nullptr)
    {
        // Rule 2 accepted an empty program and reported it; there is nothing to check or write.
        iResult = kCompileFatal;
    }
    else if (auto* pProgram = dynamic_cast<CvxParseProgram*>(parser.pProgram()))
    {
        // The parser deletes the tree when the compile ends: nothing reads a body after its code is out.
        const CvxReleaseBodies release;
        iResult =
            RunProgramPasses(*pProgram, *interfaces.pExecutable, errors, errors.cErrors() > cErrorsAtStart);
    }
    else
    {
        // A statement list not yet assembled into a program is checked only: there is nothing to lay out.
        parser.pProgram()->TypeCheck(&errors);
        iResult = 0;
    }
    CvxParseNode::m_pattDebug = nullptr;
    return evxFunctorStop;
}

} // namespace Quillomere
