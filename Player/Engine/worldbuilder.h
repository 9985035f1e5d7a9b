// Writes blocks in the player's formats: a block writer for any tag, and a world builder that lays out
// objects, names, shapes, palettes, sprites, resources, configurations and messages as one block set. Used by
// the tests as fixtures and by tembrax-build.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere
{

using ByteVector = std::vector<uint8_t>;

// One block's bytes: the header, then chunks appended in order.
class BlockWriter
{
public:
    BlockWriter(const char* pszTag, uint16_t uVersion);
    // Appends a chunk and returns its offset. The length word is 4 + data unless cbLength says otherwise
    // (for fixtures of damaged blocks).
    uint32_t Chunk(int16_t type, const ByteVector& data, int32_t cbLength = -1);
    uint32_t End() { return Chunk(-1, {}); }
    // The next chunk starts the second list: its offset goes into the header.
    void MarkSecondList();
    uint32_t Size() const { return static_cast<uint32_t>(m_ab.size()); }
    ByteVector& Bytes() { return m_ab; }
    const ByteVector& Bytes() const { return m_ab; }

private:
    ByteVector m_ab;
};

// Helpers for chunk data.
void PutU16(ByteVector& ab, uint16_t u);
void PutU32(ByteVector& ab, uint32_t u);
inline void PutI16(ByteVector& ab, int16_t i)
{
    PutU16(ab, static_cast<uint16_t>(i));
}
inline void PutI32(ByteVector& ab, int32_t i)
{
    PutU32(ab, static_cast<uint32_t>(i));
}
void PutText(ByteVector& ab, const std::string& str); // with its NUL

inline constexpr uint16_t kTopLevel = 0xFFFF;

struct ObjectSpec
{
    uint16_t uNumber = 0;
    // The parent's number; kTopLevel puts the object into the chain of objects without a parent (after the
    // root).
    uint16_t uParent = 0;
    std::string strName;
    int32_t aiSize[3] = {1024, 1024, 1024};
    int32_t aiPosition[3] = {0, 0, 0};
    uint16_t uObjectType = 0;
    uint16_t uLayer = 0;
    int32_t iFlags = 0;
    int32_t iState = 0;
    uint16_t uTrigger = 0;
    // Sub-record chunks after the head, in order: type and the data after the 4-byte chunk head.
    std::vector<std::pair<int16_t, ByteVector>> subs;
};

struct ShapeSpec
{
    std::string strName;
    // Points as 14-bit fractions of the object's size.
    std::vector<std::array<int16_t, 3>> points;
    // Polygons: corner indices and a colour (the attribute byte).
    std::vector<std::pair<std::vector<uint16_t>, uint8_t>> polygons;
    // The facets' flags, one per polygon in order (none: all 0).
    std::vector<uint8_t> facetFlags;
};

struct WindowSpec
{
    int16_t x = 0, y = 0, cx = 320, cy = 200;
    int16_t iViewpoint = 0;
    uint8_t uFlags = 0;
    // Instrument items: x, y, width, height, kind, instrument number.
    std::vector<std::array<int16_t, 6>> instruments;
};

class WorldBuilder
{
public:
    WorldBuilder();

    // Object 0 is there from the start.
    ObjectSpec& Root() { return m_objects.front(); }
    // Adds an object after the others (its group follows theirs in the block); children follow their parent's
    // chain in the order they are added.
    ObjectSpec& Add(uint16_t uNumber, uint16_t uParent = 0, const std::string& strName = {});
    ObjectSpec* Find(uint16_t uNumber);
    void Sub(uint16_t uNumber, int16_t type, const ByteVector& data);
    // A main program (sub-record 6) of raw byte code.
    void Program(uint16_t uNumber, const ByteVector& code) { Sub(uNumber, 6, code); }

    void Shape(const ShapeSpec& shape) { m_shapes.push_back(shape); }
    // Palette entry colours (the rest stay black).
    void Colour(uint8_t uIndex, uint8_t r, uint8_t g, uint8_t b);
    void Sprite(uint16_t cx, uint16_t cy, const ByteVector& pixels) { m_sprites.push_back({cx, cy, pixels}); }
    void Window(const WindowSpec& window) { m_windows.push_back(window); }
    // An instrument item of the last window; false when there is none or it has all it can hold.
    bool Instrument(const std::array<int16_t, 6>& item);
    // An entry of the world's own instrument list (object 0's): the value and style instrument n starts with.
    void InstrumentValue(int16_t n, int32_t value, uint32_t style);
    void Key(uint16_t uIndex, uint32_t uWord) { m_keys.push_back({uIndex, uWord}); }
    // Movement axis k (0..5) of the world's input-settings table: its sensitivity and its first and second
    // command words.
    void InputAxis(uint32_t k, uint8_t uSensitivity, uint32_t uFirst, uint32_t uSecond);
    void Message(uint16_t uId, const std::string& str) { m_messages.push_back({uId, str}); }
    // The plain background colour of the display settings.
    void Background(uint8_t uColour) { m_iBackground = uColour; }

    ByteVector WorldBlock() const;
    ByteVector ShapeBlock() const;
    ByteVector PaletteBlock() const;
    ByteVector SpriteBlock() const;
    ByteVector ResourceBlock() const;
    ByteVector ConfigBlock() const;
    ByteVector MessageBlock() const;
    bool HasShapes() const { return !m_shapes.empty(); }
    bool HasConfig() const
    {
        return !m_windows.empty() || !m_keys.empty() || m_iBackground >= 0 || !m_abInputLayout.empty();
    }

    // Writes the block set into the folder (made when missing); false with the reason in strError.
    bool WriteSet(const std::string& strFolder, std::string& strError) const;

private:
    struct SpriteSpec
    {
        uint16_t cx, cy;
        ByteVector pixels;
    };
    std::vector<ObjectSpec> m_objects;
    std::vector<ShapeSpec> m_shapes;
    ByteVector m_abPalette = ByteVector(768, 0);
    ByteVector m_abInputLayout;
    std::vector<SpriteSpec> m_sprites;
    std::vector<WindowSpec> m_windows;
    std::vector<std::pair<uint16_t, uint32_t>> m_keys;
    std::vector<std::pair<uint16_t, std::string>> m_messages;
    int32_t m_iBackground = -1;
};

} // namespace Quillomere
