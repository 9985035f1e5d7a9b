// Fuzz target of the settings store's entry reader: every input is refused or read into values that name no
// library outside the folder unless the bare-name check says so, and that write back to the same values,
// typed ones included.
#include "Controls/factory.h"
#include "Controls/settings.h"

#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    using namespace Quillomere;
    TvxSettingsValues aValues;
    if (!ParseSettingsValues({pData, cBytes}, aValues))
    {
        if (!aValues.empty())
            std::abort();
        return 0;
    }
    const std::string strText = FormatSettingsValues(aValues);
    TvxSettingsValues aAgain;
    if (!ParseSettingsValues({reinterpret_cast<const uint8_t*>(strText.data()), strText.size()}, aAgain) ||
        aAgain != aValues)
        std::abort();
    for (const auto& [strName, strValue] : aValues)
    {
        if (IsBareLibraryName(strValue) && strValue.find('/') != std::string::npos)
            std::abort();
        // A typed value writes back to the same value.
        if (const std::optional<SvxSettingValue> value = DecodeSettingValue(strValue))
            if (DecodeSettingValue(EncodeSettingValue(*value)) != value)
                std::abort();
    }
    return 0;
}
