// The compile driver: one HXL program from a source interface into an executable interface, through the
// point "HXL/Compiler/Compile".
#pragma once

#include "Core/model/attribute.h"
#include "Core/model/poi.h"
#include "Core/model/registrypaths.h"

#include <cstdint>

namespace Quillomere
{

class CvxDebugInterface;
class CvxErrorInterface;
class CvxExecutableInterface;
class CvxParseProgram;
class CvxSourceInterface;

inline constexpr const char16_t* kCompilePoint = RegistryPaths::kHxlCompilerCompile;

// What "HXL/Compiler/Compile" carries. Source, executable and errors must be given; the executable must be
// carried by an attribute of an entity of a world. The debug sink may be null.
struct SvxCompileInterfaces
{
    CvxSourceInterface* pSource = nullptr;
    CvxExecutableInterface* pExecutable = nullptr;
    CvxDebugInterface* pDebug = nullptr;
    CvxErrorInterface* pErrors = nullptr;
};

using CvxCompilePoint = CvxPointOfInterest<SvxCompileInterfaces, int32_t>;

// The fatal code of a compile that cannot go on.
inline constexpr int32_t kCompileFatal = 30004;

// Compiles the program; the result is the size of the code written, or 30004 when the source could not be
// parsed or the executable belongs to no world. Compiles and registrations of the process take turns.
// Always returns evxFunctorStop.
EvxFunctor CompileProgram(SvxCompileInterfaces& interfaces, int32_t& iResult);

// TypeCheck, Optimise and Output of a parsed program into the executable, with the compile-wide values of
// the nodes set for it; then the executor's verdict on what was written: a program that compiled without
// errors and was refused is the compiler's fault, and says so (30004). A program with errors, earlier ones
// (the parse's) or the checks', is written for its messages only and the executable keeps nothing of it.
// The code's size.
int32_t RunProgramPasses(CvxParseProgram& program, CvxExecutableInterface& executable,
                         CvxErrorInterface& errors, bool fEarlierErrors = false);

// The one lock around everything that reads or changes the compiler's process-wide state.
class CvxCompilerLock
{
public:
    CvxCompilerLock();
    CvxCompilerLock(const CvxCompilerLock&) = delete;
    CvxCompilerLock& operator=(const CvxCompilerLock&) = delete;
    ~CvxCompilerLock();
};

} // namespace Quillomere
