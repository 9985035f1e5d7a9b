// The loops of one update and one step carried out as one record, one function for each form, made from the
// operator lists the fast loop's handlers use.
#include "Executor/fastrepeat.h"
#include "Executor/fastoperators.h"
#include "Executor/stackbytes.h"

#include <array>
#include <utility>

namespace Quillomere
{

namespace
{

#define VX_ENUM(form, name, refuse, expr) form##name,
enum EvxRepeatBinary : int32_t
{
    VX_INT_BINARIES(VX_ENUM, evxRepeat) evxRepeatBinaries
};
enum EvxRepeatComparison : int32_t
{
    VX_INT_COMPARISONS(VX_ENUM, evxRepeat) evxRepeatComparisons
};
#undef VX_ENUM

// The operator's refusal and result, and the comparison's truth, for the form chosen when compiled.
#define VX_REFUSES(form, name, refuse, expr)                                                                 \
    if constexpr (k == form##name)                                                                           \
        return (refuse);
#define VX_RESULT(form, name, refuse, expr)                                                                  \
    if constexpr (k == form##name)                                                                           \
        return (expr);

template <int32_t k>
bool Refuses([[maybe_unused]] int32_t x, [[maybe_unused]] int32_t y) noexcept
{
    VX_INT_BINARIES(VX_REFUSES, evxRepeat)
    return false;
}

template <int32_t k>
int32_t Binary(int32_t x, int32_t y) noexcept
{
    VX_INT_BINARIES(VX_RESULT, evxRepeat)
    return 0;
}

template <int32_t k>
bool Holds(int32_t x, int32_t y) noexcept
{
    VX_INT_COMPARISONS(VX_RESULT, evxRepeat)
    return false;
}
#undef VX_REFUSES
#undef VX_RESULT

// The frame offsets come from records the decoding made of verified code: each is the offset of an
// "autovar" or "argument" whose reference the verifier proved to span the 4 bytes there (the reference the
// decoding left unmade), so the variables lie within the running frame, as the single records rely on too.
// The updated variable may be an operand or the stepped variable: every value is read when its record would
// read it.
template <int32_t kBinary, int32_t kUpdate, bool fConstantY, int32_t kComparison, bool fConstantN>
SvxFastRepeated Repeat(unsigned char* const pBase, const SvxFastOp& into, int64_t cStepsLeft)
{
    // Read once: the frame's bytes are written through pointers the compiler cannot tell from the records'.
    const SvxFastOp& step = *into.pNext;
    const int32_t iX = into.a;
    const int32_t iY = into.b;
    const int32_t iInto = into.iTarget;
    const int32_t iStepped = step.iStep;
    const auto uBy = static_cast<uint32_t>(step.iStepBy);
    const int32_t iTestX = step.a;
    const int32_t iTestY = step.b;
    const int64_t cIntoSteps = into.cSteps;
    const int64_t cStepSteps = step.cSteps;
    // The step goes back to the update when its comparison holds (its target) or when it fails (its next).
    const bool fAgainWhenHolds = step.pTarget == &into;
    const SvxFastOp* const pOut = fAgainWhenHolds ? step.pNext : step.pTarget;
    for (bool fFirst = true;; fFirst = false)
    {
        {
            const int32_t x = Load<int32_t>(pBase + iX);
            const int32_t y = fConstantY ? iY : Load<int32_t>(pBase + iY);
            // The update refuses in its single instructions; after the first turn, before its steps are
            // taken, so that its dispatch meets both a short count and the refusal as it would.
            if (Refuses<kBinary>(x, y)) [[unlikely]]
                return {fFirst ? nullptr : &into, fFirst ? cStepsLeft : cStepsLeft + cIntoSteps};
            const auto uValue = static_cast<uint32_t>(Binary<kBinary>(x, y));
            unsigned char* const pInto = pBase + iInto;
            const uint32_t uOld = Load<uint32_t>(pInto);
            Store(pInto, Wrap(kUpdate == 0 ? uValue : kUpdate == 1 ? uOld + uValue : uOld - uValue));
        }
        cStepsLeft -= cStepSteps;
        if (cStepsLeft < 0) [[unlikely]]
            return {&step, cStepsLeft + cStepSteps};
        unsigned char* const pStepped = pBase + iStepped;
        Store(pStepped, Wrap(Load<uint32_t>(pStepped) + uBy));
        const int32_t x = Load<int32_t>(pBase + iTestX);
        const int32_t y = fConstantN ? iTestY : Load<int32_t>(pBase + iTestY);
        if (Holds<kComparison>(x, y) != fAgainWhenHolds)
            return {pOut, cStepsLeft};
        cStepsLeft -= cIntoSteps;
        if (cStepsLeft < 0) [[unlikely]]
            return {&into, cStepsLeft + cIntoSteps};
    }
}

// Form f: ((((binary * 3 + update) * 2 + constant y) * 6 + comparison) * 2 + constant n), the order of
// the records' ops.
template <size_t... f>
constexpr std::array<PvxFastRepeat, sizeof...(f)> Forms(std::index_sequence<f...>)
{
    return {&Repeat<static_cast<int32_t>(f / 72), static_cast<int32_t>(f / 24 % 3), f / 12 % 2 == 1,
                    static_cast<int32_t>(f / 2 % 6), f % 2 == 1>...};
}

} // namespace

constinit const std::array<PvxFastRepeat, kFastRepeatForms> g_apfnFastRepeat =
    Forms(std::make_index_sequence<static_cast<size_t>(kFastRepeatForms)>());

int32_t FastRepeatForm(int32_t iIntoOp, int32_t iStepOp) noexcept
{
    const int32_t iInto = iIntoOp - evxFastBinaryFrameFrameInto;
    const int32_t iStep = iStepOp - evxFastStepJumpFrameFrame;
    if (iInto < 0 || iInto >= 60 || iStep < 0 || iStep >= 12)
        return -1;
    // The update's op: 30 of each operand form, 10 operators of each update in turn; the step's: 6
    // comparisons of each operand form.
    const int32_t iForm = iInto / 30;
    const int32_t iUpdate = iInto % 30 / 10;
    const int32_t iBinary = iInto % 10;
    return (((iBinary * 3 + iUpdate) * 2 + iForm) * 6 + iStep % 6) * 2 + iStep / 6;
}

} // namespace Quillomere
