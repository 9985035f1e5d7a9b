// Class, interface and library identifiers: 128-bit values written as {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillomere
{

struct SvxClassId
{
    // In the order the text shows them: the first field's bytes first, most significant first.
    std::array<uint8_t, 16> abBytes{};

    // The identifier the text names, braces included; nothing for any other text.
    static std::optional<SvxClassId> Parse(std::string_view str);
    // Upper-case hexadecimal digits in braces.
    std::string Text() const;

    friend bool operator==(const SvxClassId&, const SvxClassId&) = default;
    friend auto operator<=>(const SvxClassId&, const SvxClassId&) = default;
};

} // namespace Quillomere
