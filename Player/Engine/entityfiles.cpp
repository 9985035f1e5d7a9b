// Entity files: adding a world block's object tree to the running world, and removing a tree again. Both
// write the world block anew from its object and name groups, so that every link is re-expressed for the
// new layout, and then index it again; a block the index refuses is put back as it was.
#include "Engine/entityfiles.h"

#include "Engine/block.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/files.h"
#include "Engine/world.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace Quillomere
{

namespace
{

constexpr uint32_t kHiddenBit = 0x80000000u;

// A run of chunks that belongs to one object (its head first) or to one name (its type-0 chunk first).
struct Group
{
    uint32_t off = 0;
    uint32_t end = 0;
    uint16_t uNumber = 0;
};

struct BlockGroups
{
    std::vector<Group> objects;
    std::vector<Group> names; // chunks of the name list before its first name chunk are not kept
};

bool ReadGroups(const uint8_t* pb, size_t cb, BlockGroups& g, std::string& strError)
{
    if (!CheckBlock(pb, cb, strError))
        return false;
    ChunkWalker walker(pb, cb, kBlockHeaderSize);
    ChunkInfo chunk;
    while (walker.NextAny(chunk))
    {
        if (chunk.type < 0)
        {
            if (!g.objects.empty())
                g.objects.back().end = chunk.off;
            break;
        }
        if (chunk.type == kSubHead)
        {
            if (chunk.cb < ObjectHead::kMinLength)
            {
                strError =
                    "the head at offset " + std::to_string(chunk.off) + " is shorter than an object head";
                return false;
            }
            if (!g.objects.empty())
                g.objects.back().end = chunk.off;
            g.objects.push_back({chunk.off, 0, LoadU16(pb + chunk.off + ObjectHead::kNumber)});
        }
        else if (g.objects.empty())
        {
            strError = "the first chunk is not an object head";
            return false;
        }
    }
    if (g.objects.empty())
    {
        strError = "the block holds no objects";
        return false;
    }
    BlockHeader header;
    BlockHeader::Read(pb, cb, header);
    if (header.SecondList() == 0)
        return true;
    ChunkWalker names(pb, cb, header.SecondList());
    while (names.NextAny(chunk))
    {
        if (chunk.type < 0)
        {
            if (!g.names.empty())
                g.names.back().end = chunk.off;
            break;
        }
        if (chunk.type == kNameHead)
        {
            if (!g.names.empty())
                g.names.back().end = chunk.off;
            // A name chunk too short to hold its number names nothing; it is dropped with what follows it.
            const uint16_t uNumber = chunk.cb >= 6 ? LoadU16(pb + chunk.off + 4) : uint16_t(0xFFFF);
            g.names.push_back({chunk.off, 0, uNumber});
        }
    }
    return true;
}

// Where a link of a new group leads: a group of a source by its old head offset, or nowhere.
using LinkTarget = std::optional<std::pair<int, uint32_t>>;

// One object group of the block being written: its bytes (head first) and where it came from.
struct OutGroup
{
    int iSource = 0;
    uint32_t offOld = 0;
    std::vector<uint8_t> ab;
    LinkTarget child;
    LinkTarget sibling;
};

// A link as the source block had it: the target's old offset, or none.
LinkTarget OldLink(int iSource, const uint8_t* pbSource, uint32_t offHead, uint32_t offField)
{
    const int32_t rel = LoadI32(pbSource + offHead + offField);
    if (rel == 0)
        return std::nullopt;
    return std::make_pair(iSource, uint32_t(int64_t{offHead} + rel));
}

// Writes the block: the header kept, the object groups with their links re-expressed, the end marker, the
// name groups and their end marker. False when a link leads to no group written.
bool WriteBlock(const uint8_t* pbHeader, std::vector<OutGroup>& groups,
                const std::vector<std::vector<uint8_t>>& names, std::vector<uint8_t>& ab,
                std::string& strError)
{
    ab.assign(pbHeader, pbHeader + kBlockHeaderSize);
    std::map<std::pair<int, uint32_t>, uint32_t> offNew;
    std::vector<uint32_t> aoffHead;
    for (const OutGroup& g : groups)
    {
        offNew[{g.iSource, g.offOld}] = uint32_t(ab.size());
        aoffHead.push_back(uint32_t(ab.size()));
        ab.insert(ab.end(), g.ab.begin(), g.ab.end());
    }
    for (size_t i = 0; i < groups.size(); ++i)
        for (auto [pTarget, offField] : {std::pair{&groups[i].child, ObjectHead::kFirstChild},
                                         std::pair{&groups[i].sibling, ObjectHead::kNextSibling}})
        {
            int32_t rel = 0;
            if (*pTarget)
            {
                const auto it = offNew.find(**pTarget);
                if (it == offNew.end())
                {
                    strError = "object " +
                               std::to_string(LoadU16(groups[i].ab.data() + ObjectHead::kNumber)) +
                               ": a link does not lead to an object head";
                    return false;
                }
                rel = int32_t(int64_t{it->second} - aoffHead[i]);
            }
            StoreI32(ab.data() + aoffHead[i] + offField, rel);
        }
    const uint8_t abEnd[4] = {0xFF, 0xFF, 4, 0};
    ab.insert(ab.end(), abEnd, abEnd + 4);
    StoreU32(ab.data() + kHeaderSecondList, names.empty() ? 0 : uint32_t(ab.size()));
    if (!names.empty())
    {
        for (const auto& n : names)
            ab.insert(ab.end(), n.begin(), n.end());
        ab.insert(ab.end(), abEnd, abEnd + 4);
    }
    return true;
}

// Puts new bytes in place of the world block and indexes them; when the index refuses them, the old bytes go
// back. kEngineOk or the refusal.
int32_t InstallWorld(EngineState& state, const std::vector<uint8_t>& abNew, const std::vector<uint8_t>& abOld)
{
    if (abNew.size() > kMaxBlockFile)
    {
        state.strError = "the world would be larger than a block may be";
        return kEngineBadWorld;
    }
    const uint32_t cbRoom = uint32_t(std::max(abNew.size(), abOld.size()));
    const EAddr block = EngineRealloc(state.arena, state.world.block, cbRoom);
    if (block == kNullAddr)
    {
        state.strError = "out of engine memory for the world";
        return kEngineNoMemory;
    }
    state.world.block = block;
    std::memcpy(state.arena.Host(block), abNew.data(), abNew.size());
    state.world.cbData = uint32_t(abNew.size());
    const int32_t r = BuildObjectIndex(state, block, state.world.cbData);
    if (r == kEngineOk)
        return r;
    const std::string strError = state.strError;
    std::memcpy(state.arena.Host(block), abOld.data(), abOld.size());
    state.world.cbData = uint32_t(abOld.size());
    BuildObjectIndex(state, block, state.world.cbData);
    state.strError = strError;
    return r;
}

std::vector<uint8_t> WorldBytes(const EngineState& state)
{
    const uint8_t* pb = state.arena.Span(state.world.block, state.world.cbData);
    return pb ? std::vector<uint8_t>(pb, pb + state.world.cbData) : std::vector<uint8_t>();
}

// The group bytes of an entity object with its number replaced.
std::vector<uint8_t> Renumbered(const uint8_t* pb, const Group& g, uint32_t offNumber, uint16_t uNumber)
{
    std::vector<uint8_t> ab(pb + g.off, pb + g.end);
    StoreU16(ab.data() + offNumber, uNumber);
    return ab;
}

// The entity root's group: its chunks without any entity record of its own, hidden, then the entity record
// with the handle (the file's record, where it has one, gives the name and gesture).
std::vector<uint8_t> RootGroup(const uint8_t* pb, const Group& g, uint16_t uNumber, uint32_t hEntity)
{
    std::vector<uint8_t> ab;
    std::vector<uint8_t> abRecord(kEntityRecordLength, 0);
    ChunkWalker walker(pb + g.off, g.end - g.off, 0);
    ChunkInfo chunk;
    while (walker.Next(chunk))
    {
        const uint8_t* pbChunk = pb + g.off + chunk.off;
        if (chunk.type == kSubLink)
            std::memcpy(abRecord.data() + kChunkHead, pbChunk + kChunkHead,
                        std::min<size_t>(chunk.cb, kEntityRecordLength) - kChunkHead);
        else
            ab.insert(ab.end(), pbChunk, pbChunk + chunk.cb);
    }
    StoreU16(ab.data() + ObjectHead::kNumber, uNumber);
    StoreU32(ab.data() + ObjectHead::kState, LoadU32(ab.data() + ObjectHead::kState) | kHiddenBit);
    StoreI16(abRecord.data(), kSubLink);
    StoreU16(abRecord.data() + 2, kEntityRecordLength);
    StoreU32(abRecord.data() + kEntityRecordHandle, hEntity);
    abRecord[kEntityRecordName + 63] = 0;
    ab.insert(ab.end(), abRecord.begin(), abRecord.end());
    return ab;
}

// The world's own groups, every one written as it was except those in drop; a link to a dropped object
// passes on along the dropped object's siblings to the first one kept.
std::vector<OutGroup> KeptWorldGroups(const std::vector<uint8_t>& ab, const BlockGroups& g,
                                      const std::set<uint32_t>& drop)
{
    std::vector<OutGroup> out;
    for (const Group& o : g.objects)
    {
        if (drop.count(o.off))
            continue;
        OutGroup k;
        k.iSource = 0;
        k.offOld = o.off;
        k.ab.assign(ab.begin() + o.off, ab.begin() + o.end);
        for (auto [pTarget, offField] :
             {std::pair{&k.child, ObjectHead::kFirstChild}, std::pair{&k.sibling, ObjectHead::kNextSibling}})
        {
            LinkTarget t = OldLink(0, ab.data(), o.off, offField);
            for (uint32_t n = 0; t && drop.count(t->second) && n < kObjectLimit; ++n)
                t = OldLink(0, ab.data(), t->second, ObjectHead::kNextSibling);
            *pTarget = t;
        }
        out.push_back(std::move(k));
    }
    return out;
}

} // namespace

int32_t LoadEntityFile(EngineState& state, const std::string& strPath, uint32_t hEntity)
{
    auto fail = [&](const std::string& strWhy)
    {
        state.strError = strPath + ": " + strWhy;
        return 0;
    };
    if (state.world.block == kNullAddr || !state.ObjectHead(0))
        return fail("no world is running");
    EAddr file = kNullAddr;
    uint32_t cbFile = 0;
    if (LoadBlockFile(state, strPath, file, cbFile) < 0)
        return 0;
    const std::vector<uint8_t> abEntity(state.arena.Host(file), state.arena.Host(file) + cbFile);
    EngineFree(state.arena, file);

    std::string strError;
    BlockGroups entity;
    if (!ReadGroups(abEntity.data(), abEntity.size(), entity, strError))
        return fail(strError);
    BlockHeader header;
    BlockHeader::Read(abEntity.data(), abEntity.size(), header);
    if (header.Tag() != kTagWorld)
        return fail("not a world block");
    const std::vector<uint8_t> abWorld = WorldBytes(state);
    BlockGroups world;
    if (!ReadGroups(abWorld.data(), abWorld.size(), world, strError))
        return fail("the running world: " + strError);

    // The entity's numbers: the lowest the world leaves free, in the file's order.
    std::map<uint16_t, uint16_t> numbers;
    for (uint32_t n = 1, i = 0; i < entity.objects.size(); ++n)
    {
        if (n >= kObjectLimit)
            return fail("the world has no free object numbers for the entity");
        if (state.HighestSubRecord(n) >= 0)
            continue;
        if (!numbers.emplace(entity.objects[i].uNumber, uint16_t(n)).second)
            return fail("object " + std::to_string(entity.objects[i].uNumber) + " appears twice");
        ++i;
    }

    std::vector<OutGroup> groups = KeptWorldGroups(abWorld, world, {});
    const LinkTarget oldFirst = groups.front().child;
    for (size_t i = 0; i < entity.objects.size(); ++i)
    {
        const Group& o = entity.objects[i];
        OutGroup k;
        k.iSource = 1;
        k.offOld = o.off;
        const uint16_t uNumber = numbers.at(o.uNumber);
        k.ab = i == 0 ? RootGroup(abEntity.data(), o, uNumber, hEntity)
                      : Renumbered(abEntity.data(), o, ObjectHead::kNumber, uNumber);
        k.child = OldLink(1, abEntity.data(), o.off, ObjectHead::kFirstChild);
        // The root's siblings in its file would be objects outside its tree: the root's place is the world's.
        k.sibling = i == 0 ? oldFirst : OldLink(1, abEntity.data(), o.off, ObjectHead::kNextSibling);
        groups.push_back(std::move(k));
    }
    const uint32_t offEntityRoot = entity.objects.front().off;
    groups.front().child = std::make_pair(1, offEntityRoot);

    std::vector<std::vector<uint8_t>> names;
    for (const Group& n : world.names)
        names.emplace_back(abWorld.begin() + n.off, abWorld.begin() + n.end);
    for (const Group& n : entity.names)
        if (const auto it = numbers.find(n.uNumber); it != numbers.end())
            names.push_back(Renumbered(abEntity.data(), n, 4, it->second));

    std::vector<uint8_t> abNew;
    if (!WriteBlock(abWorld.data(), groups, names, abNew, strError))
        return fail(strError);
    if (InstallWorld(state, abNew, abWorld) != kEngineOk)
        return fail(state.strError);

    // Every object of the file hangs below its root; an object the file left outside that tree would stay in
    // the world when the entity goes.
    const uint16_t uRoot = numbers.at(entity.objects.front().uNumber);
    const EAddr root = state.ObjectHead(uRoot);
    for (const auto& [uOld, uNew] : numbers)
    {
        EAddr head = state.ObjectHead(uNew);
        for (uint32_t n = 0; head != kNullAddr && head != root && n <= kMaxTreeDepth + 1; ++n)
            head = LoadU32(state.arena.Host(head) + ObjectHead::kParent);
        if (head != root)
        {
            const std::string strWhy =
                "object " + std::to_string(uOld) + " does not hang in the tree below the entity's root";
            InstallWorld(state, abWorld, abWorld);
            return fail(strWhy);
        }
    }
    uint8_t* pbObjectBytes = state.arena.Host(state.cells.objectBytes);
    for (const auto& entry : numbers)
    {
        const uint16_t uNew = entry.second;
        pbObjectBytes[uNew] = 0xFF;
        for (int k : {kSubMainProgram, kSubTriggerProgram, kSubEventProgram})
            if (const EAddr program = state.SubRecord(uNew, k))
                ResetObjectProgram(state, program);
    }
    return uRoot;
}

int32_t UnloadEntity(EngineState& state, int32_t iObject)
{
    if (iObject < 1 || iObject >= int32_t(kObjectLimit) || !state.ObjectHead(uint32_t(iObject)))
        return -1;
    const std::vector<uint8_t> abWorld = WorldBytes(state);
    BlockGroups world;
    std::string strError;
    if (!ReadGroups(abWorld.data(), abWorld.size(), world, strError))
        return -1;
    // The tree below the object, by head offsets; the index checked its links, the walk is bounded anyway.
    const uint32_t offRoot = state.ObjectHead(uint32_t(iObject)) - state.world.block;
    std::set<uint32_t> drop{offRoot};
    std::set<uint16_t> dropNumbers;
    std::vector<uint32_t> stack;
    if (LinkTarget t = OldLink(0, abWorld.data(), offRoot, ObjectHead::kFirstChild))
        stack.push_back(t->second);
    while (!stack.empty())
    {
        const uint32_t off = stack.back();
        stack.pop_back();
        if (off + ObjectHead::kMinLength > abWorld.size() || !drop.insert(off).second)
            continue;
        for (uint32_t offField : {ObjectHead::kFirstChild, ObjectHead::kNextSibling})
            if (LinkTarget t = OldLink(0, abWorld.data(), off, offField))
                stack.push_back(t->second);
    }
    for (uint32_t off : drop)
        dropNumbers.insert(LoadU16(abWorld.data() + off + ObjectHead::kNumber));

    std::vector<OutGroup> groups = KeptWorldGroups(abWorld, world, drop);
    std::vector<std::vector<uint8_t>> names;
    for (const Group& n : world.names)
        if (!dropNumbers.count(n.uNumber))
            names.emplace_back(abWorld.begin() + n.off, abWorld.begin() + n.end);
    std::vector<uint8_t> abNew;
    if (!WriteBlock(abWorld.data(), groups, names, abNew, strError))
    {
        state.strError = strError;
        return -1;
    }
    if (InstallWorld(state, abNew, abWorld) != kEngineOk)
        return -1;
    state.world.bModified = true;
    return 0;
}

} // namespace Quillomere
