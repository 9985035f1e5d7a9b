// The block writer and the world builder.
#include "Engine/worldbuilder.h"

#include "Engine/block.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/enginestate.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace Quillomere
{

// Collects the parts of a world in memory and turns them into binary blocks, each destined for its
// own file. The setters only append to vectors or fill small tables; the const block methods read
// them and lay out the bytes through a BlockWriter, and WriteSet gathers the results and writes
// them into a folder. A block is a header followed by chunks of type, length and data, closed by
// an end chunk; the world and shape blocks add a second list that holds names. The sprite block
// differs: a count, a directory and raw pixels follow its header.
BlockWriter::BlockWriter(const char* pszTag, uint16_t uVersion) : m_ab(kBlockHeaderSize, 0)
{
    // Exactly 4 characters are copied, without a NUL, so the tag must have at least that many. The
    // rest of the header starts as zeros, and the second-list offset stays 0 until MarkSecondList
    // sets it.
    std::memcpy(&m_ab[kHeaderTag], pszTag, 4);
    StoreU16BE(&m_ab[kHeaderVersion], uVersion);
}

uint32_t BlockWriter::Chunk(int16_t type, const ByteVector& data, int32_t cbLength)
{
    uint32_t off = Size();
    PutI16(m_ab, type);
    // The length counts the 4-byte chunk head too: 768 palette bytes give 772, an end chunk gives
    // 4. The word has 16 bits, so it can describe at most 65531 bytes of data. A cbLength changes
    // this word alone; the data is still appended in full.
    PutU16(m_ab, static_cast<uint16_t>(cbLength >= 0 ? cbLength : static_cast<int32_t>(4 + data.size())));
    m_ab.insert(m_ab.end(), data.begin(), data.end());
    return off;
}

void BlockWriter::MarkSecondList()
{
    // The current size becomes the offset, so the call belongs after the End of the first list and
    // before the first chunk of the second.
    StoreU32(&m_ab[kHeaderSecondList], Size());
}

void PutU16(ByteVector& ab, uint16_t u)
{
    // Low byte first, whatever the host's byte order: 0x1234 becomes 34 12.
    ab.push_back(static_cast<uint8_t>(u));
    ab.push_back(static_cast<uint8_t>(u >> 8));
}

void PutU32(ByteVector& ab, uint32_t u)
{
    for (int i = 0; i < 4; ++i)
        ab.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void PutText(ByteVector& ab, const std::string& str)
{
    // An empty string still adds one byte, the NUL.
    ab.insert(ab.end(), str.begin(), str.end());
    ab.push_back(0);
}

WorldBuilder::WorldBuilder()
{
    // The root must stay at index 0: Root returns the front, and WorldBlock hangs the top-level
    // chain from that entry. Its parent is set to kTopLevel because the default, 0, would name the
    // root itself.
    m_objects.push_back(ObjectSpec{});
    m_objects.front().uParent = kTopLevel;
}

// The returned reference points into the vector, so the next Add may leave it dangling; finish
// with one object before adding another. Numbers are not checked for duplicates.
ObjectSpec& WorldBuilder::Add(uint16_t uNumber, uint16_t uParent, const std::string& strName)
{
    ObjectSpec spec;
    spec.uNumber = uNumber;
    spec.uParent = uParent;
    spec.strName = strName;
    m_objects.push_back(spec);
    return m_objects.back();
}

// With duplicate numbers the first object added wins, as it does for parents in WorldBlock. The
// pointer is valid until the next Add.
ObjectSpec* WorldBuilder::Find(uint16_t uNumber)
{
    for (ObjectSpec& spec : m_objects)
        if (spec.uNumber == uNumber)
            return &spec;
    return nullptr;
}

void WorldBuilder::Sub(uint16_t uNumber, int16_t type, const ByteVector& data)
{
    // Data for a number that has not been added is dropped silently, so Add has to come first.
    if (ObjectSpec* p = Find(uNumber))
        p->subs.push_back({type, data});
}

bool WorldBuilder::Instrument(const std::array<int16_t, 6>& item)
{
    // The empty test must come first, since back() needs a window to exist. Items go to the window
    // added last, so each window's items must follow it before the next Window call.
    if (m_windows.empty() || m_windows.back().instruments.size() >= kMaxInstrumentItems)
        return false;
    m_windows.back().instruments.push_back(item);
    return true;
}

void WorldBuilder::InstrumentValue(int16_t n, int32_t value, uint32_t style)
{
    // The list ends with a negative number; a new entry goes before that end.
    ObjectSpec& root = Root();
    auto it = std::find_if(root.subs.begin(), root.subs.end(),
                           [](const auto& sub) { return sub.first == kSubInstruments; });
    // The first call creates the list holding nothing but its end mark. The iterator is taken anew
    // after push_back, which may have moved the vector's elements.
    if (it == root.subs.end())
    {
        root.subs.push_back({kSubInstruments, {}});
        it = root.subs.end() - 1;
        PutI16(it->second, -1);
    }
    ByteVector entry;
    PutI16(entry, n);
    PutI32(entry, value);
    PutU32(entry, style);
    // The last two bytes are the end mark, so each 10-byte entry lands just before it and entries
    // keep the order of the calls. After two entries the data is 10 + 10 + 2 = 22 bytes.
    it->second.insert(it->second.end() - 2, entry.begin(), entry.end());
}

void WorldBuilder::Colour(uint8_t uIndex, uint8_t r, uint8_t g, uint8_t b)
{
    // The index is widened to int before the multiplication, so entry 255 reaches bytes 765 to
    // 767, the last of the 768.
    m_abPalette[3 * uIndex] = r;
    m_abPalette[3 * uIndex + 1] = g;
    m_abPalette[3 * uIndex + 2] = b;
}

// Works in two passes, because a head holds links to objects that are written later: first the
// offsets and links are computed, then the chunks are written. Both passes must count the same
// bytes, or the links miss their heads.
ByteVector WorldBuilder::WorldBlock() const
{
    BlockWriter block(kTagWorld, kOurBlockVersion);
    // Where each head will lie, then the chains of children by parent (the root's own siblings are the
    // objects without a parent).
    std::vector<uint32_t> aoffHead;
    uint32_t off = kBlockHeaderSize;
    for (const ObjectSpec& spec : m_objects)
    {
        aoffHead.push_back(off);
        // kMinLength already includes the head's own 4-byte chunk head, while each sub-record adds
        // its 4 explicitly.
        off += ObjectHead::kMinLength;
        for (const auto& sub : spec.subs)
            off += static_cast<uint32_t>(4 + sub.second.size());
    }
    std::map<uint32_t, std::vector<size_t>> chains; // parent number (kTopLevel: top level) -> objects
    // The root is left out of the chains, so the loop starts at 1. Pushing indices in object order
    // makes siblings follow the order in which they were added.
    for (size_t i = 1; i < m_objects.size(); ++i)
        chains[m_objects[i].uParent].push_back(i);
    std::vector<int32_t> firstChild(m_objects.size(), 0), nextSibling(m_objects.size(), 0);
    for (const auto& [uParent, members] : chains)
    {
        size_t iParent = SIZE_MAX;
        for (size_t i = 0; i < m_objects.size() && uParent != kTopLevel; ++i)
            if (m_objects[i].uNumber == uParent)
            {
                iParent = i;
                break;
            }
        // The top-level chain hangs from the root's sibling link; an unknown parent leaves its objects
        // unlinked.
        size_t iHolder = uParent == kTopLevel ? 0 : iParent;
        if (iHolder == SIZE_MAX)
            continue;
        int32_t& link = uParent == kTopLevel ? nextSibling[0] : firstChild[iHolder];
        // Links are distances from the holder's head to the target's head, not block offsets. With
        // heads at 100, 180 and 260, a parent at 100 with the other two as children gets first
        // child 80, and the first child gets next sibling 80. A 0 means no link, as no object lies
        // at distance 0 from another.
        link = static_cast<int32_t>(aoffHead[members[0]]) - static_cast<int32_t>(aoffHead[iHolder]);
        for (size_t k = 0; k + 1 < members.size(); ++k)
            nextSibling[members[k]] =
                static_cast<int32_t>(aoffHead[members[k + 1]]) - static_cast<int32_t>(aoffHead[members[k]]);
    }
    for (size_t i = 0; i < m_objects.size(); ++i)
    {
        const ObjectSpec& spec = m_objects[i];
        // Fields are given from the chunk's first byte; the chunk head itself is written by Chunk.
        ByteVector head(ObjectHead::kMinLength, 0);
        uint8_t* pb = head.data();
        StoreU16(pb + ObjectHead::kNumber, spec.uNumber);
        StoreI32(pb + ObjectHead::kFirstChild, firstChild[i]);
        StoreI32(pb + ObjectHead::kNextSibling, nextSibling[i]);
        for (int a = 0; a < 3; ++a)
        {
            StoreI32(pb + ObjectHead::kSize + 4 * a, spec.aiSize[a]);
            StoreI32(pb + ObjectHead::kPosition + 4 * a, spec.aiPosition[a]);
        }
        StoreU16(pb + ObjectHead::kObjectType, spec.uObjectType);
        StoreU16(pb + ObjectHead::kLayer, spec.uLayer);
        StoreI32(pb + ObjectHead::kFlags, spec.iFlags);
        StoreI32(pb + ObjectHead::kState, spec.iState);
        StoreU16(pb + ObjectHead::kTrigger, spec.uTrigger);
        // The first 4 bytes are cut off because Chunk writes its own type and length there; the
        // total is kMinLength again, as the offset pass assumed.
        block.Chunk(kSubHead, ByteVector(head.begin() + 4, head.end()));
        for (const auto& sub : spec.subs)
            block.Chunk(sub.first, sub.second);
    }
    block.End();
    block.MarkSecondList();
    for (const ObjectSpec& spec : m_objects)
    {
        if (spec.strName.empty())
            continue;
        ByteVector name;
        PutU16(name, spec.uNumber);
        // The name is cut to kNameMax characters before the NUL is added, so the stored text can
        // take kNameMax + 1 bytes.
        PutText(name, spec.strName.substr(0, kNameMax));
        block.Chunk(kNameHead, name);
    }
    block.End();
    return block.Bytes();
}

ByteVector WorldBuilder::ShapeBlock() const
{
    BlockWriter block(kTagShapes, kOurBlockVersion);
    // The shape chunks carry no shape number; the name list refers to a shape by its position in
    // m_shapes, so unnamed shapes still count.
    for (const ShapeSpec& shape : m_shapes)
    {
        ByteVector points;
        PutU16(points, static_cast<uint16_t>(shape.points.size()));
        PutU16(points, 1);
        for (const auto& p : shape.points)
        {
            PutU16(points, 1);
            for (int16_t c : p)
                PutI16(points, c);
        }
        block.Chunk(kShapePoints, points);
        ByteVector polygons;
        PutU16(polygons, static_cast<uint16_t>(shape.polygons.size()));
        uint16_t uId = 0;
        for (const auto& [corners, colour] : shape.polygons)
        {
            // The corner count is one byte, so a polygon can have at most 255 corners. Ids restart
            // at 0 for each shape and follow the polygons' order.
            polygons.push_back(static_cast<uint8_t>(corners.size()));
            polygons.push_back(colour);
            PutU16(polygons, uId++);
            for (uint16_t c : corners)
                PutU16(polygons, c);
        }
        block.Chunk(kShapePolygons, polygons);
        if (!shape.facetFlags.empty())
        {
            ByteVector flags;
            PutU16(flags, static_cast<uint16_t>(shape.facetFlags.size()));
            flags.insert(flags.end(), shape.facetFlags.begin(), shape.facetFlags.end());
            block.Chunk(kShapeFacetFlags, flags);
        }
    }
    block.End();
    block.MarkSecondList();
    for (size_t i = 0; i < m_shapes.size(); ++i)
    {
        if (m_shapes[i].strName.empty())
            continue;
        ByteVector name;
        PutU16(name, static_cast<uint16_t>(i));
        PutText(name, m_shapes[i].strName);
        block.Chunk(kShapeNameShape, name);
    }
    block.End();
    return block.Bytes();
}

ByteVector WorldBuilder::PaletteBlock() const
{
    BlockWriter block(kTagPalette, kOurBlockVersion);
    block.Chunk(kPaletteChunkColours, m_abPalette);
    block.Chunk(kPaletteChunkRamps, ByteVector(256, 0));
    block.Chunk(kPaletteChunkDescriptions, ByteVector(8 * 256, 0));
    block.End();
    return block.Bytes();
}

ByteVector WorldBuilder::SpriteBlock() const
{
    BlockWriter block(kTagSprites, kOurBlockVersion);
    ByteVector& ab = block.Bytes();
    PutI16(ab, static_cast<int16_t>(m_sprites.size()));
    // Pixel offsets are counted from the start of the block, and the first pixels follow the whole
    // directory. Each sprite then advances the offset by its real pixel count, not by cx times cy:
    // after one of 8 pixels the next starts 8 bytes on. The second loop must therefore keep the
    // same order.
    uint32_t offPixels = static_cast<uint32_t>(kSpriteDirectory + kSpriteEntry * m_sprites.size());
    for (const SpriteSpec& s : m_sprites)
    {
        PutU16(ab, s.cx);
        PutU16(ab, s.cy);
        PutU32(ab, offPixels);
        offPixels += static_cast<uint32_t>(s.pixels.size());
    }
    for (const SpriteSpec& s : m_sprites)
        ab.insert(ab.end(), s.pixels.begin(), s.pixels.end());
    return ab;
}

ByteVector WorldBuilder::ResourceBlock() const
{
    BlockWriter block(kTagResource, kResourceVersion);
    block.End();
    return block.Bytes();
}

ByteVector WorldBuilder::ConfigBlock() const
{
    BlockWriter block(kTagConfig, kOurBlockVersion);
    for (size_t i = 0; i < m_windows.size(); ++i)
    {
        const WindowSpec& w = m_windows[i];
        ByteVector rec(kWindowHeadLength, 0);
        uint8_t* pb = rec.data();
        StoreU16(pb + WindowField::kScaleX, static_cast<uint16_t>(w.cx));
        StoreU16(pb + WindowField::kScaleY, static_cast<uint16_t>(w.cy));
        StoreI16(pb + WindowField::kCentreX, static_cast<int16_t>(w.x + w.cx / 2));
        StoreI16(pb + WindowField::kCentreY, static_cast<int16_t>(w.y + w.cy / 2));
        StoreI16(pb + WindowField::kClipLeft, w.x);
        // The clip edges are inclusive, hence the - 1: the default window of 320 by 200 at 0, 0
        // has its centre at 160, 100 and clips at right 319 and bottom 199.
        StoreI16(pb + WindowField::kClipRight, static_cast<int16_t>(w.x + w.cx - 1));
        StoreI16(pb + WindowField::kClipTop, w.y);
        StoreI16(pb + WindowField::kClipBottom, static_cast<int16_t>(w.y + w.cy - 1));
        StoreWindowCorners(pb);
        StoreI16(pb + WindowField::kViewScaleX, 0x4000);
        StoreI16(pb + WindowField::kViewScaleY, 0x4000);
        StoreI16(pb + WindowField::kZoom, 0x2000);
        pb[WindowField::kWindowFlags] = w.uFlags;
        StoreI16(pb + WindowField::kViewpoint, w.iViewpoint);
        // Windows are chained by index in the order they were added; -1 ends the chain.
        StoreI16(pb + WindowField::kNextWindow, i + 1 < m_windows.size() ? static_cast<int16_t>(i + 1) : -1);
        StoreU16(pb + WindowField::kInitialWidth, static_cast<uint16_t>(w.cx));
        StoreU16(pb + WindowField::kInitialHeight, static_cast<uint16_t>(w.cy));
        StoreU16(pb + WindowField::kInstrumentCount, static_cast<uint16_t>(w.instruments.size()));
        // Appending may reallocate rec and leave pb dangling, so every fixed field has to be
        // stored before this loop. Each item adds 12 + 8 = 20 bytes.
        for (const auto& item : w.instruments)
        {
            // x, y, width, height, kind, number; the value and style last drawn start at 0.
            for (int16_t v : item)
                PutI16(rec, v);
            PutU32(rec, 0);
            PutU32(rec, 0);
        }
        block.Chunk(kConfigWindow, rec);
    }
    if (!m_keys.empty())
    {
        ByteVector keys;
        PutU16(keys, static_cast<uint16_t>(m_keys.size()));
        for (auto [uIndex, uWord] : m_keys)
        {
            PutU16(keys, uIndex);
            PutU32(keys, uWord);
        }
        block.Chunk(kConfigKeyTable, keys);
    }
    // Colour 0 is a valid choice, so -1 marks a background that was never set.
    if (m_iBackground >= 0)
        block.Chunk(kConfigDisplay, {0, static_cast<uint8_t>(m_iBackground)});
    if (!m_abInputLayout.empty())
        block.Chunk(kConfigInputLayout, m_abInputLayout);
    block.End();
    return block.Bytes();
}

void WorldBuilder::InputAxis(uint32_t k, uint8_t uSensitivity, uint32_t uFirst, uint32_t uSecond)
{
    if (k >= 6)
        return;
    // The table's data: the six sensitivities from 34, axis k's words at 256 + 40 k and 276 + 40 k.
    constexpr size_t kDataLength = 256 + 40 * 6;
    // The table is created, zeroed, by the first valid call; later calls change only their own
    // axis. For axis 2 the sensitivity goes to byte 36 and the words to 336 and 356.
    if (m_abInputLayout.size() < kDataLength)
        m_abInputLayout.resize(kDataLength, 0);
    m_abInputLayout[34 + k] = uSensitivity;
    StoreU32(m_abInputLayout.data() + 256 + 40 * k, uFirst);
    StoreU32(m_abInputLayout.data() + 276 + 40 * k, uSecond);
}

ByteVector WorldBuilder::MessageBlock() const
{
    BlockWriter block(kTagMessages, kOurBlockVersion);
    for (const auto& [uId, str] : m_messages)
    {
        ByteVector data;
        PutU16(data, uId);
        PutText(data, str);
        block.Chunk(0, data);
    }
    block.End();
    return block.Bytes();
}

bool WorldBuilder::WriteSet(const std::string& strFolder, std::string& strError) const
{
    std::error_code ec;
    std::filesystem::create_directories(strFolder, ec);
    if (ec)
    {
        strError = strFolder + ": " + ec.message();
        return false;
    }
    // World, palette and resources are written for any set; the other blocks only when they have
    // content. All blocks are built before the first file is opened.
    std::vector<std::pair<const char*, ByteVector>> files = {
        {kSetWorld, WorldBlock()}, {kSetPalette, PaletteBlock()}, {kSetResources, ResourceBlock()}};
    if (HasShapes())
        files.push_back({kSetShapes, ShapeBlock()});
    if (!m_sprites.empty())
        files.push_back({kSetSprites, SpriteBlock()});
    if (HasConfig())
        files.push_back({kSetConfig, ConfigBlock()});
    if (!m_messages.empty())
        files.push_back({kSetMessages, MessageBlock()});
    for (const auto& [pszName, ab] : files)
    {
        std::string strPath = strFolder + "/" + pszName;
        std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(ab.data()), static_cast<std::streamsize>(ab.size()));
        if (!out)
        {
            // Writing stops at the first failure, and files written before it stay in the folder.
            strError = strPath + ": cannot be written";
            return false;
        }
    }
    return true;
}

} // namespace Quillomere
