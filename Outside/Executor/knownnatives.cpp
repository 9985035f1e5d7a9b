// The table of natives the executor knows, by module, name and signature.
#include "Executor/knownnatives.h"

#include "Core/model/module.h"

namespace Quillomere
{

namespace
{

// One row ties a native's module and its name with signature to the kind the executor knows it by.
// The rows are constant data that RecogniseNative scans from the top. No two carry the same name
// and signature, so their order does not affect the answer; a new row has to keep that true, since
// the first match wins.
struct SvxKnownRow
{
    // Both strings are compared whole and by exact spelling. The part after the @ tells overloads
    // apart: "operator-@(i)i" is evxKnownIntNegate, while "operator-@(i,i)i" is
    // evxKnownIntSubtract.
    const char16_t* pszModule;
    const char16_t* pszName;
    // Rows may share a kind: the "operator=" rows for i and f both give evxKnownStoreWord, while
    // the one for d gives evxKnownStoreDouble. The kind alone therefore does not tell which of the
    // two signatures was matched.
    EvxKnownNative kind;
};

// Short names for the two modules keep the table's rows narrow. The rows under this one have
// signatures without an &, such as "operator+@(i,i)i".
constexpr const char16_t* C = HXLKnownModules::kCompiler;
// Each row under this module has a signature whose first argument is marked &, as in
// "operator+=@(&i,i)i".
constexpr const char16_t* L = HXLKnownModules::kLibrary;

// clang-format off
constexpr SvxKnownRow kKnown[] = {
    {C, u"operator-@(i)i", evxKnownIntNegate},        {C, u"operator!@(i)i", evxKnownIntNot},
    {C, u"operator~@(i)i", evxKnownIntComplement},    {C, u"operator+@(i,i)i", evxKnownIntAdd},
    {C, u"operator-@(i,i)i", evxKnownIntSubtract},    {C, u"operator*@(i,i)i", evxKnownIntMultiply},
    {C, u"operator_div@(i,i)i", evxKnownIntDivide},   {C, u"operator%@(i,i)i", evxKnownIntRemainder},
    {C, u"operator<<@(i,i)i", evxKnownIntShiftLeft},  {C, u"operator>>@(i,i)i", evxKnownIntShiftRight},
    {C, u"operator&@(i,i)i", evxKnownIntAnd},         {C, u"operator|@(i,i)i", evxKnownIntOr},
    {C, u"operator^@(i,i)i", evxKnownIntXor},         {C, u"operator==@(i,i)i", evxKnownIntEqual},
    {C, u"operator!=@(i,i)i", evxKnownIntNotEqual},   {C, u"operator<@(i,i)i", evxKnownIntLess},
    {C, u"operator>@(i,i)i", evxKnownIntGreater},     {C, u"operator<=@(i,i)i", evxKnownIntLessEqual},
    {C, u"operator>=@(i,i)i", evxKnownIntGreaterEqual},
    {C, u"operator-@(f)f", evxKnownFloatNegate},      {C, u"operator!@(f)i", evxKnownFloatNot},
    {C, u"operator+@(f,f)f", evxKnownFloatAdd},       {C, u"operator-@(f,f)f", evxKnownFloatSubtract},
    {C, u"operator*@(f,f)f", evxKnownFloatMultiply},  {C, u"operator_div@(f,f)f", evxKnownFloatDivide},
    {C, u"operator==@(f,f)i", evxKnownFloatEqual},    {C, u"operator!=@(f,f)i", evxKnownFloatNotEqual},
    {C, u"operator<@(f,f)i", evxKnownFloatLess},      {C, u"operator>@(f,f)i", evxKnownFloatGreater},
    {C, u"operator<=@(f,f)i", evxKnownFloatLessEqual}, {C, u"operator>=@(f,f)i", evxKnownFloatGreaterEqual},
    {C, u"operator-@(d)d", evxKnownDoubleNegate},     {C, u"operator!@(d)i", evxKnownDoubleNot},
    {C, u"operator+@(d,d)d", evxKnownDoubleAdd},      {C, u"operator-@(d,d)d", evxKnownDoubleSubtract},
    {C, u"operator*@(d,d)d", evxKnownDoubleMultiply}, {C, u"operator_div@(d,d)d", evxKnownDoubleDivide},
    {C, u"operator==@(d,d)i", evxKnownDoubleEqual},   {C, u"operator!=@(d,d)i", evxKnownDoubleNotEqual},
    {C, u"operator<@(d,d)i", evxKnownDoubleLess},     {C, u"operator>@(d,d)i", evxKnownDoubleGreater},
    {C, u"operator<=@(d,d)i", evxKnownDoubleLessEqual}, {C, u"operator>=@(d,d)i", evxKnownDoubleGreaterEqual},
    {L, u"reinterpret_cast<I>@(&I)i", evxKnownLoadWord}, {L, u"reinterpret_cast<F>@(&F)f", evxKnownLoadWord},
    {L, u"reinterpret_cast<D>@(&D)d", evxKnownLoadDouble},
    {L, u"operator=@(&i,i)i", evxKnownStoreWord},     {L, u"operator=@(&f,f)f", evxKnownStoreWord},
    {L, u"operator=@(&d,d)d", evxKnownStoreDouble},
    {L, u"operator+=@(&i,i)i", evxKnownIntAddTo},     {L, u"operator-=@(&i,i)i", evxKnownIntSubtractFrom},
    {L, u"operator*=@(&i,i)i", evxKnownIntMultiplyBy}, {L, u"operator<<=@(&i,i)i", evxKnownIntShiftLeftBy},
    {L, u"operator>>=@(&i,i)i", evxKnownIntShiftRightBy}, {L, u"operator&=@(&i,i)i", evxKnownIntAndWith},
    {L, u"operator|=@(&i,i)i", evxKnownIntOrWith},    {L, u"operator^=@(&i,i)i", evxKnownIntXorWith},
    {L, u"operator+=@(&f,f)f", evxKnownFloatAddTo},   {L, u"operator-=@(&f,f)f", evxKnownFloatSubtractFrom},
    {L, u"operator*=@(&f,f)f", evxKnownFloatMultiplyBy},
    {L, u"operator+=@(&d,d)d", evxKnownDoubleAddTo},  {L, u"operator-=@(&d,d)d", evxKnownDoubleSubtractFrom},
    {L, u"operator*=@(&d,d)d", evxKnownDoubleMultiplyBy},
    {L, u"operator++@(&i)i", evxKnownIntPostIncrement}, {L, u"++operator@(&i)i", evxKnownIntPreIncrement},
    {L, u"operator--@(&i)i", evxKnownIntPostDecrement}, {L, u"--operator@(&i)i", evxKnownIntPreDecrement},
};
// clang-format on

} // namespace

// A native is known only when name, signature and module all match one row, so a function of the
// same name and signature in another module gives evxKnownNone.
EvxKnownNative RecogniseNative(const CvxConstantString& strNameAtSignature, const CvxModule* pModule)
{
    // The module's name is read just below, so a null module has to be answered first.
    if (pModule == nullptr)
        return evxKnownNone;
    // Fetched once, ahead of the loop, because it is the same for every row. In the loop the
    // module is compared only after the name and signature have matched.
    const CvxString strModule = pModule->strFullName();
    for (const SvxKnownRow& row : kKnown)
        if (strNameAtSignature == CvxConstantString(row.pszName) &&
            strModule == CvxConstantString(row.pszModule))
            return row.kind;
    // An operator without a row ends here too, such as "operator%@(f,f)f", so callers must be
    // ready for evxKnownNone.
    return evxKnownNone;
}

} // namespace Quillomere
