// The run-time error of a native function as the tests read it: its code and the source name it carries.
#pragma once

#include "Core/script/executor.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Quillomere::Test
{

struct SvxRunTimeError
{
    int32_t iCode = -1;
    std::string strFile;
};

// The code and source name of the XvxExecutorRunTime out of fn; code -1 when fn throws none.
inline SvxRunTimeError RunTimeErrorOf(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const XvxExecutorRunTime& x)
    {
        return {x.Error(), x.FileName().Latin1()};
    }
    return {};
}

} // namespace Quillomere::Test
