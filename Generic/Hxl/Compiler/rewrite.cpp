#include "Hxl/Compiler/rewrite.h"

namespace Quillomere
{

int32_t RewriteOperatorExpression(CvxParseFunctionNative*)
{
    return 0;
}

} // namespace Quillomere
