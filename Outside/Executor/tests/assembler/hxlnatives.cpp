// Native functions with real behaviour for the executor's tests, fuzz target and benchmarks.
#include "Executor/tests/assembler/hxlnatives.h"

#include "Executor/tests/assembler/hxlassembler.h"

#include <map>
#include <type_traits>

namespace Quillomere::Test
{

void SvxRecorded::Clear()
{
    aiInts.clear();
    adDoubles.clear();
    apThis.clear();
    fWatchReferences = false;
    acReferences.clear();
    ahVectors.clear();
    astrTexts.clear();
}

SvxRecorded& Recorded()
{
    static SvxRecorded s_recorded;
    return s_recorded;
}

namespace
{

template <class T>
void Load(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 4);
    const uint32_t uReference = args.Reference();
    if (Recorded().fWatchReferences)
        Recorded().acReferences.push_back(pState->cReferences());
    if constexpr (std::is_same_v<T, double>)
        pState->PushDouble(pState->ReadDouble(uReference));
    else if constexpr (std::is_same_v<T, float>)
        pState->PushFloat(pState->ReadFloat(uReference));
    else
        pState->PushInt(pState->ReadInt(uReference));
}

template <class T>
void Assign(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, sizeof(T) == 8 ? 16 : 8);
    const uint32_t uReference = args.Reference();
    T value;
    if constexpr (sizeof(T) == 8)
    {
        // The double starts at the block's next multiple of 8.
        args.Skip(4);
        value = args.Double();
    }
    else if constexpr (std::is_same_v<T, float>)
        value = args.Float();
    else
        value = args.Int();
    pState->WriteReference(uReference, &value, sizeof(value));
    pState->PushReference(uReference);
}

template <int32_t (*pfnOperator)(int32_t, int32_t)>
void IntOperator(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 8);
    const int32_t iLeft = args.Int();
    const int32_t iRight = args.Int();
    pState->PushInt(pfnOperator(iLeft, iRight));
}

int32_t Add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Subtract(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Multiply(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t Less(int32_t a, int32_t b)
{
    return a < b ? 1 : 0;
}
int32_t LessOrEqual(int32_t a, int32_t b)
{
    return a <= b ? 1 : 0;
}

void RecordInt(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 4);
    Recorded().aiInts.push_back(args.Int());
}

void RecordDouble(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 8);
    Recorded().adDoubles.push_back(args.Double());
}

void RecordThis(CvxExecutorState* pState)
{
    GetArgument(pState);
    Recorded().apThis.push_back(pState->pattExecuting());
}

void RecordDepth(CvxExecutorState* pState)
{
    GetArgument(pState);
    Recorded().aiInts.push_back(static_cast<int32_t>(pState->StackTop() - pState->StackFloor()));
}

void RecordText(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 4);
    const CvxObjectHandle<CvxObjectString> hText(args.Handle());
    const CvxObjectString* pText = hText.GetPointer();
    Recorded().astrTexts.push_back(pText != nullptr ? pText->Latin1() : "(none)");
}

void NewVector(CvxExecutorState* pState)
{
    GetArgument(pState);
    CvxObjectHandleBase h(new CvxObjectVector(1.0f, 2.0f, 3.0f));
    Recorded().ahVectors.push_back(h);
    pState->PushObjectHandle(h);
}

void Sleep(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 8);
    pState->Sleep(args.Double());
}

void Halt(CvxExecutorState* pState)
{
    GetArgument(pState);
    pState->Halt();
}

void DivideByZero(CvxExecutorState* pState)
{
    GetArgument(pState);
    throw XvxExecutorRunTime(pState, evxExecDivideByZero, __LINE__, "execfunc");
}

const std::map<std::string, PvxNativeFunction>& Natives()
{
    static const std::map<std::string, PvxNativeFunction> s_natives = {
        {"reinterpret_cast<I>@(&I)i", &Load<int32_t>},
        {"reinterpret_cast<F>@(&F)f", &Load<float>},
        {"reinterpret_cast<D>@(&D)d", &Load<double>},
        {"operator=@(&i,i)&i", &Assign<int32_t>},
        {"operator=@(&f,f)&f", &Assign<float>},
        {"operator=@(&d,d)&d", &Assign<double>},
        {"operator+@(i,i)i", &IntOperator<&Add>},
        {"operator-@(i,i)i", &IntOperator<&Subtract>},
        {"operator*@(i,i)i", &IntOperator<&Multiply>},
        {"operator<@(i,i)i", &IntOperator<&Less>},
        {"operator<=@(i,i)i", &IntOperator<&LessOrEqual>},
        {"record@(i)v", &RecordInt},
        {"record@(d)v", &RecordDouble},
        {"this@()v", &RecordThis},
        {"vector@()j", &NewVector},
        {"sleep@(d)v", &Sleep},
        {"halt@()v", &Halt},
        {"divide_by_zero@()v", &DivideByZero},
        {"depth@()v", &RecordDepth},
        {"text@(s)v", &RecordText},
    };
    return s_natives;
}

} // namespace

PvxNativeFunction NativeHandler(const std::string& strNameAtSignature)
{
    const auto it = Natives().find(strNameAtSignature);
    return it != Natives().end() ? it->second : &TestNative;
}

std::vector<std::string> NativeNames()
{
    std::vector<std::string> astrNames;
    for (const auto& native : Natives())
        astrNames.push_back(native.first);
    return astrNames;
}

} // namespace Quillomere::Test
