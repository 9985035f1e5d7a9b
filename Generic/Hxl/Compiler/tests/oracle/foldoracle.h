// The reference for constant folding: each operation written as plain C++ and compiled with -fwrapv, so that
// int overflow wraps as HXL's does without code of ours to make it wrap.
#pragma once

#include "Hxl/Compiler/constfold.h"

#include <cstdint>

namespace Quillomere::Test::FoldOracle
{

// Each gives false, and no value, for a zero divisor; a shift count is taken modulo 32 as HXL takes it.
bool Int(EvxFoldInt operation, int32_t a, int32_t b, int32_t* piResult);
bool Float(EvxFoldFloating operation, float a, float b, float* pfResult);
bool Double(EvxFoldFloating operation, double a, double b, double* pdResult);

} // namespace Quillomere::Test::FoldOracle
