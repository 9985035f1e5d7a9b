// Conversion of old resource files ("RSRC", version below 4) into the current resource block form
// ("RESC", version 5.10), and the check that the engine runs over every resource block it loads. The old
// file is outside input: every offset, index and count it holds is checked against its size.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Quillomere
{

// The messages a conversion leaves for its caller; the per-field ones end with a line feed.
namespace ConvertMessage
{
inline constexpr const char* kNotResourceFile = "File is not a resource file";
inline constexpr const char* kBadVersion = "Cannot convert this version resource file";
inline constexpr const char* kNoMemory = "Cannot allocate sufficient memory for conversion";
inline constexpr const char* kNoRoot = "Conversion failure - No root item";
inline constexpr const char* kEdinfoRange = "Edinfo out of range\n";
inline constexpr const char* kStringBeyond = "String pointer exceeds resource size\n";
inline constexpr const char* kStringInIndex = "String pointer does not reached T_EDINFO data\n";
inline constexpr const char* kBadFieldIndex = "Bad T_DIALVALUE index";
// What the loader reports when the conversion gives nothing.
inline constexpr const char* kFailed = "Failed to convert resource file";
} // namespace ConvertMessage

// Layout of the old block.
inline constexpr uint32_t kOldDialogCount = 256;
inline constexpr uint32_t kOldDialogIndex = 258;
inline constexpr uint32_t kOldDialogEntry = 20;
inline constexpr uint32_t kOldDialogName = 16;
inline constexpr uint32_t kOldItemLength = 27;
inline constexpr uint32_t kOldEdinfoHead = 14;
inline constexpr uint8_t kOldNoItem = 255;
inline constexpr uint32_t kMaxItemStrings = 4096;

// What the conversion measures of the display: the character width of a font (fixed-width cells) and the
// width of a system image. The defaults are the engine's 6-pixel cells and no image.
class ResourceMetrics
{
public:
    virtual ~ResourceMetrics() = default;
    virtual int32_t CharacterWidth(int16_t font) const;
    virtual int32_t SystemImageWidth(int32_t iImage) const;
};

// A converted block: its bytes (as many as its capacity) and the bytes used, the final -1 included.
struct ConvertedResources
{
    std::vector<uint8_t> ab;
    uint32_t cbCapacity = 0;
    uint32_t cbUsed = 0;
};

// One conversion: the old block (changed where cycle-button texts have backslashes), the new block and the
// message left last.
class ResourceConverter
{
public:
    ResourceConverter(std::span<uint8_t> old, const ResourceMetrics& metrics);

    // The largest new block the conversion may allocate; beyond it the conversion fails for lack of memory.
    uint32_t cbLimit = 64u * 1024 * 1024;
    // How often a dialog that does not fit may restart the conversion with a larger block.
    int32_t cMaxRetries = 64;

    // True with the new block in result; false with the message set. The message may be set on success
    // too, by a field or an item that was left out.
    bool ConvertResourceFile(ConvertedResources& result);
    // The item count, -1 when the new block is too small, -2 when the dialog has no root, -3 when its item
    // tree cannot be read.
    int16_t ConvertResourceDialog(int32_t iDialog);
    const char* Message() const { return m_pszMessage; }
    // The capacity the last attempt started with.
    uint32_t Capacity() const { return m_cbCapacity; }

    // The staging item: descriptors 1 to 20 of the item being converted. A number outside them is refused
    // with the message.
    bool SetDescriptor(int32_t n, uint16_t uFlags, uint32_t uValue);

private:
    struct Staged
    {
        uint16_t uFlags = 0x1001;
        uint32_t uValue = 0;
    };
    struct Converted
    {
        uint32_t off = 0;
        int32_t iNumber = 0;
        int32_t iParent = 0;
        int32_t cFields = 0;
    };

    int32_t ConvertItem(uint32_t iFirst, int32_t j, int32_t iParent, const std::string& strName,
                        std::vector<Converted>& items);
    bool ReadOldString(int64_t off, std::string& str);
    // An inline string in the staging item's string area, or a string field without text when it does not
    // fit; the descriptor of field n.
    void SetString(int32_t n, const std::string& str);
    void SetInteger(int32_t n, int32_t i) { SetDescriptor(n, 0x1001, static_cast<uint32_t>(i)); }
    int32_t Integer(int32_t n) const { return static_cast<int32_t>(m_aStaged[n].uValue); }
    void Fail(const char* psz) { m_pszMessage = psz; }
    uint32_t StringBase() const { return 18 + 6 * static_cast<uint32_t>(m_cFields); }
    uint32_t IndexEnd() const
    {
        return kOldDialogIndex + kOldDialogEntry * static_cast<uint32_t>(m_cDialogs);
    }

    std::span<uint8_t> m_old;
    const ResourceMetrics& m_metrics;
    int32_t m_cDialogs = 0;
    std::vector<uint8_t> m_new;
    uint32_t m_cbCapacity = 0;
    uint32_t m_cbUsed = 0;
    Staged m_aStaged[21];
    int32_t m_cFields = 0;
    std::vector<uint8_t> m_strings;
    bool m_bModal = false;
    const char* m_pszMessage = nullptr;
};

// The number of dialogs of a resource block, or -1 for a missing block, a dialog whose first record lacks
// the root flag, a dialog size of 0 or less, or a dialog or record that runs past the block.
int16_t VerifyResourceFile(const uint8_t* pb, size_t cb);

// The bytes of a resource file as the engine adopts them: an old file converted, a current one as it is,
// both verified. False with the reason in strError (a failed conversion: "Failed to convert resource file"
// and the conversion's message).
bool PrepareResourceBlock(std::span<uint8_t> file, const ResourceMetrics& metrics, ConvertedResources& result,
                          std::string& strError);

} // namespace Quillomere
