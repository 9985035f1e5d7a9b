// The messages of an error list as "code line text", for comparing with a table.
#pragma once

#include "Core/model/errorlist.h"

#include <string>
#include <vector>

namespace Quillomere::Test
{

inline std::vector<std::string> Messages(CvxErrorInterface& errors)
{
    std::vector<std::string> a;
    for (int32_t i = 0; i < errors.cErrors() + errors.cWarnings(); ++i)
        a.push_back(std::to_string(errors.ErrorCode(i)) + " " + std::to_string(errors.Position(i)) + " " +
                    errors.strDescription(i).UTF8());
    return a;
}

} // namespace Quillomere::Test
