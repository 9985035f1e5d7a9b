// The world tests' fixture: an engine state, blocks loaded into its arena, and offsets of heads in a block.
#pragma once

#include "Engine/block.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/enginestate.h"
#include "Engine/world.h"
#include "Engine/worldbuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Quillomere::Test
{

// Copies the bytes into a new arena block; its address.
inline EAddr LoadIntoArena(EngineState& state, const ByteVector& ab)
{
    EAddr addr = EngineAlloc(state.arena, static_cast<uint32_t>(ab.size()));
    std::memcpy(state.arena.Host(addr), ab.data(), ab.size());
    return addr;
}

// The offset of the head chunk of an object in a world block's bytes (first match), or 0.
inline uint32_t HeadOffset(const ByteVector& ab, uint16_t uNumber)
{
    ChunkWalker walker(ab.data(), ab.size(), kBlockHeaderSize);
    ChunkInfo chunk;
    while (walker.Next(chunk))
        if (chunk.type == 0 && chunk.cb >= ObjectHead::kMinLength &&
            LoadU16(ab.data() + chunk.off + ObjectHead::kNumber) == uNumber)
            return chunk.off;
    return 0;
}

// Points a head's link field at another head (or at any offset).
inline void Link(ByteVector& ab, uint16_t uFrom, uint32_t offField, uint32_t offTarget)
{
    uint32_t off = HeadOffset(ab, uFrom);
    StoreI32(ab.data() + off + offField, static_cast<int32_t>(offTarget) - static_cast<int32_t>(off));
}

class PlayerWorld : public ::testing::Test
{
protected:
    PlayerWorld() : state(64 * 1024 * 1024) {}

    int32_t Index(const ByteVector& ab)
    {
        world = LoadIntoArena(state, ab);
        cbWorld = static_cast<uint32_t>(ab.size());
        state.world.block = world;
        state.world.cbData = cbWorld;
        return InitWorld(state, world, cbWorld);
    }

    EngineState state;
    EAddr world = kNullAddr;
    uint32_t cbWorld = 0;
};

} // namespace Quillomere::Test
