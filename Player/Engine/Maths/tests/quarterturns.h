// The 128 matrices of whole quarter turns: every triple of quarter turns in both building orders.
#pragma once

#include "Engine/Maths/matrix3.h"

namespace Quillomere::Test
{

// Calls f(m, code) for MatFromAngles and MatFromAnglesInv of each of the 64 triples of quarter turns.
template <class F>
void ForEachQuarterTurnMatrix(F f)
{
    for (int q = 0; q < 64; ++q)
        for (const bool bInverse : {false, true})
        {
            const auto a = static_cast<BinaryAngle>((q >> 4) << 14);
            const auto b = static_cast<BinaryAngle>(((q >> 2) & 3) << 14);
            const auto c = static_cast<BinaryAngle>((q & 3) << 14);
            Matrix3 m;
            const RightAngleCode code = bInverse ? MatFromAnglesInv(a, b, c, m) : MatFromAngles(a, b, c, m);
            f(m, code);
        }
}

} // namespace Quillomere::Test
