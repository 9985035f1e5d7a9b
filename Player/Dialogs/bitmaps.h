// The program's own bitmap resources, found by name or number and copied whole into an engine heap block as
// a packed device-independent bitmap (header, colour table, pixel bits).
#pragma once

#include "Engine/arena.h"

#include <cstdint>
#include <span>
#include <string>

namespace Quillomere
{

struct BitmapResource
{
    int32_t iNumber = 0; // 0 when the resource is known by name only
    const char* pszName = nullptr;
    std::span<const uint8_t> ab; // starts with a bitmap information header
};

// The block (EngineAlloc), or null when no resource has that name or number, or when the resource is
// shorter than its header, colour table and pixel bits say. In the copy the image size, and for 8 bits or
// fewer the used-colour count, are filled in when they were 0.
EAddr LoadBitmapResource(EngineArena& arena, std::span<const BitmapResource> resources,
                         const std::string& strName, int32_t iNumber);

} // namespace Quillomere
