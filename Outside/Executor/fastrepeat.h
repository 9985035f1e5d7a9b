// The commonest counted loop of int code carried out by one record: an int operator over frame variables or a
// frame variable and a constant whose result updates a frame variable, and the step and test of the loop's
// variable that go back to it. Each turn does what the two records would do, in their order, and counts
// their steps as their dispatches would; whatever would stop or refuse one of them ends the turns, at the
// record that would have met it, so that the fast loop goes on there as it would have.
#pragma once

#include "Executor/fastcode.h"

#include <array>
#include <cstdint>

namespace Quillomere
{

// Where the turns ended: the record to dispatch next, its steps not yet taken, or null when the update of
// the first turn (whose steps were taken) refuses its operands; and the steps left.
struct SvxFastRepeated
{
    const SvxFastOp* pOp;
    int64_t cStepsLeft;
};

// The turns from the update's record (its steps taken) over the frame whose base is pBase, with room on the
// stack for either record's pushes (neither moves the top, so one check holds for every turn).
using PvxFastRepeat = SvxFastRepeated (*)(unsigned char* pBase, const SvxFastOp& into, int64_t cStepsLeft);

// The forms carried out: every operator, update and operand form of the update by every comparison and
// operand form of the step.
inline constexpr int32_t kFastRepeatForms = 10 * 3 * 2 * 6 * 2;
extern const std::array<PvxFastRepeat, kFastRepeatForms> g_apfnFastRepeat;

// The form for an update record (evxFastBinaryFrameFrameInto ..) and the step-and-test record it goes on to
// (evxFastStepJumpFrameFrame ..), or -1 when either is not of these.
int32_t FastRepeatForm(int32_t iIntoOp, int32_t iStepOp) noexcept;

} // namespace Quillomere
