// The natives whose behaviour the executor knows: the compiler's built-in operators and the run-time
// library's scalar reference loads, stores and compound assignments, recognised by name and registering
// module so that the fast loop can carry them out inline.
#pragma once

#include "Core/base/ustring.h"
#include "Core/model/registrypaths.h"

#include <cstdint>

namespace Quillomere
{

class CvxModule;

enum EvxKnownNative : int32_t
{
    evxKnownNone = 0,
    // The compiler's operators on ints: unary, binary, then comparisons (each leaves an int).
    evxKnownIntNegate,
    evxKnownIntNot,
    evxKnownIntComplement,
    evxKnownIntAdd,
    evxKnownIntSubtract,
    evxKnownIntMultiply,
    evxKnownIntDivide,
    evxKnownIntRemainder,
    evxKnownIntShiftLeft,
    evxKnownIntShiftRight,
    evxKnownIntAnd,
    evxKnownIntOr,
    evxKnownIntXor,
    evxKnownIntEqual,
    evxKnownIntNotEqual,
    evxKnownIntLess,
    evxKnownIntGreater,
    evxKnownIntLessEqual,
    evxKnownIntGreaterEqual,
    // On floats and doubles.
    evxKnownFloatNegate,
    evxKnownFloatNot,
    evxKnownFloatAdd,
    evxKnownFloatSubtract,
    evxKnownFloatMultiply,
    evxKnownFloatDivide,
    evxKnownFloatEqual,
    evxKnownFloatNotEqual,
    evxKnownFloatLess,
    evxKnownFloatGreater,
    evxKnownFloatLessEqual,
    evxKnownFloatGreaterEqual,
    evxKnownDoubleNegate,
    evxKnownDoubleNot,
    evxKnownDoubleAdd,
    evxKnownDoubleSubtract,
    evxKnownDoubleMultiply,
    evxKnownDoubleDivide,
    evxKnownDoubleEqual,
    evxKnownDoubleNotEqual,
    evxKnownDoubleLess,
    evxKnownDoubleGreater,
    evxKnownDoubleLessEqual,
    evxKnownDoubleGreaterEqual,
    // The library's: a 4-byte or double value read through a reference ("(&I)i", "(&F)f", "(&D)d"), stored
    // through one ("(&i,i)i" ...), and the int and float compound assignments and increments.
    evxKnownLoadWord,
    evxKnownLoadDouble,
    evxKnownStoreWord,
    evxKnownStoreDouble,
    evxKnownIntAddTo,
    evxKnownIntSubtractFrom,
    evxKnownIntMultiplyBy,
    evxKnownIntShiftLeftBy,
    evxKnownIntShiftRightBy,
    evxKnownIntAndWith,
    evxKnownIntOrWith,
    evxKnownIntXorWith,
    evxKnownFloatAddTo,
    evxKnownFloatSubtractFrom,
    evxKnownFloatMultiplyBy,
    evxKnownDoubleAddTo,
    evxKnownDoubleSubtractFrom,
    evxKnownDoubleMultiplyBy,
    evxKnownIntPostIncrement,
    evxKnownIntPreIncrement,
    evxKnownIntPostDecrement,
    evxKnownIntPreDecrement,
};

// The registry names of the two modules whose natives the executor knows.
namespace HXLKnownModules
{
inline constexpr const char16_t* kCompiler = RegistryPaths::kModuleHXLCompiler;
inline constexpr const char16_t* kLibrary = RegistryPaths::kModuleHXLLibrary;
} // namespace HXLKnownModules

// What a native registered as "name@signature" by the module is; evxKnownNone for any other name, for a known
// name from another module (or none), so that a replacement runs through its own handler.
EvxKnownNative RecogniseNative(const CvxConstantString& strNameAtSignature, const CvxModule* pModule);

} // namespace Quillomere
