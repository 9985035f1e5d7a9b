// The compiler's own error interface: CvxHXLCompileErrorArchive with its messages CvxHXLCompileError, sorted
// by position and printed in the compiler's format; and the codes of compile messages.
#pragma once

#include "Core/model/errorlist.h"

#include <cstdint>

namespace Quillomere
{

// Codes below 20000 are warnings, from 20000 errors, from 30000 fatal errors (counted and printed as errors).
inline constexpr int32_t kCompileErrorCodes = 20000;
inline constexpr int32_t kCompileFatalCodes = 30000;

// One message: its position (the source line), code and text; "Warning 10005 ( 7): text" when printed. The
// core's error entry is exactly that.
using CvxHXLCompileError = CvxError;

// Messages kept in order of position, equal positions in the order they were closed; the summary and the
// messages print as the core's error list prints them. A close without a position and a code records nothing
// and writes "Internal error: Malformed error condition"; an open forgets what the previous message left
// pending, so a message closed right after its code has no text; an empty archive gives 0, 0 and an empty
// text.
class CvxHXLCompileErrorArchive : public CvxErrorList
{
public:
    CvxHXLCompileErrorArchive() = default;
    ~CvxHXLCompileErrorArchive() override = default;
};

} // namespace Quillomere
