// The GIF decoder: file structure, colour tables, graphic control extensions, and the LZW decoding of an
// image onto the logical screen.
#include "RasterCodecs/gifdecode.h"

#include "RasterCodecs/bytereader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace Quillomere
{

namespace
{

constexpr int32_t kMaxCodes = 4096;
constexpr int32_t kMaxCodeBits = 12;
// Total pixels all the images of one file may decode, as a multiple of the picture limit: an animation with
// many frames still decodes, a file made of endless tiny frames over a huge area does not run for minutes.
constexpr int64_t kWorkPerPicture = 4;

// The data sub-blocks of one image or extension, read as one stream of bytes. A zero-length sub-block ends
// the data (and is remembered); so does a failed read of a length or of the bytes.
class CvxSubBlocks
{
public:
    explicit CvxSubBlocks(CvxByteReader& reader) noexcept : m_reader(reader) {}

    int Next() noexcept
    {
        if (m_cLeft == 0 && !Refill())
            return -1;
        --m_cLeft;
        return *m_pNext++;
    }
    // Skips what is left of the data, up to the zero-length sub-block unless it was met already.
    void SkipRest() noexcept
    {
        m_cLeft = 0;
        while (Refill())
            m_cLeft = 0;
    }

private:
    bool Refill() noexcept
    {
        if (m_fEnded)
            return false;
        const int n = m_reader.Get();
        if (n <= 0)
        {
            m_fEnded = true;
            return false;
        }
        size_t c = size_t(n);
        m_pNext = m_reader.TakeUpTo(c);
        m_cLeft = c;
        if (c < size_t(n))
            m_fEnded = true;
        return c > 0;
    }

    CvxByteReader& m_reader;
    const uint8_t* m_pNext = nullptr;
    size_t m_cLeft = 0;
    bool m_fEnded = false;
};

// LZW codes, least significant bit first, across sub-block boundaries.
class CvxCodeReader
{
public:
    explicit CvxCodeReader(CvxSubBlocks& blocks) noexcept : m_blocks(blocks) {}

    // The next code of cBits bits, or -1 when the data has ended.
    int Read(int32_t cBits) noexcept
    {
        while (m_cBits < cBits)
        {
            const int b = m_blocks.Next();
            if (b < 0)
                return -1;
            m_uAccumulator |= uint32_t(b) << m_cBits;
            m_cBits += 8;
        }
        const int code = int(m_uAccumulator & ((uint32_t(1) << cBits) - 1));
        m_uAccumulator >>= cBits;
        m_cBits -= cBits;
        return code;
    }

private:
    CvxSubBlocks& m_blocks;
    uint32_t m_uAccumulator = 0;
    int32_t m_cBits = 0;
};

// Places an image's pixels, given in file order, onto the screen array (bottom row first): left to right
// in each row, the rows top down or in the four interlace passes, each at the image's own position. Pixels
// outside the screen are dropped.
class CvxPixelPlacer
{
public:
    CvxPixelPlacer(uint8_t* pScreen, int32_t iScreenWidth, int32_t iScreenHeight, int32_t iLeft, int32_t iTop,
                   int32_t iWidth, int32_t iHeight, bool fInterlaced) noexcept
        : m_pScreen(pScreen), m_iScreenWidth(iScreenWidth), m_iScreenHeight(iScreenHeight), m_iLeft(iLeft),
          m_iTop(iTop), m_iWidth(iWidth), m_iHeight(iHeight),
          m_cVisible(std::clamp(iScreenWidth - iLeft, 0, iWidth)), m_cPasses(fInterlaced ? 4 : 1)
    {
        m_fDone = iWidth <= 0 || iHeight <= 0;
        if (!m_fDone)
            EnterRow(0);
    }

    bool Done() const noexcept { return m_fDone; }

    // Returns false once the image is complete.
    bool Put(uint8_t v) noexcept
    {
        if (m_x < m_cVisible && m_pRow != nullptr)
            m_pRow[m_x] = v;
        if (++m_x == m_iWidth)
            NextRow();
        return !m_fDone;
    }

private:
    struct SvxPass
    {
        int32_t iStart;
        int32_t iStep;
    };
    static constexpr SvxPass kInterlace[4] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

    void NextRow() noexcept
    {
        m_x = 0;
        const int32_t iStep = m_cPasses == 1 ? 1 : kInterlace[m_iPass].iStep;
        int64_t iRow = int64_t(m_iRow) + iStep;
        // A pass whose first row lies below the image has no rows.
        while (iRow >= m_iHeight)
        {
            if (++m_iPass >= m_cPasses)
            {
                m_fDone = true;
                return;
            }
            iRow = kInterlace[m_iPass].iStart;
        }
        EnterRow(int32_t(iRow));
    }

    void EnterRow(int32_t iRow) noexcept
    {
        m_iRow = iRow;
        const int64_t y = int64_t(m_iTop) + iRow;
        m_pRow = y < m_iScreenHeight && m_cVisible > 0
                     ? m_pScreen + size_t(m_iScreenHeight - 1 - y) * size_t(m_iScreenWidth) + size_t(m_iLeft)
                     : nullptr;
    }

    uint8_t* m_pScreen;
    int32_t m_iScreenWidth;
    int32_t m_iScreenHeight;
    int32_t m_iLeft;
    int32_t m_iTop;
    int32_t m_iWidth;
    int32_t m_iHeight;
    int32_t m_cVisible;
    int32_t m_cPasses;
    int32_t m_iPass = 0;
    int32_t m_iRow = 0;
    int32_t m_x = 0;
    uint8_t* m_pRow = nullptr;
    bool m_fDone = false;
};

// The LZW tables of one image decode.
struct SvxLZWTables
{
    uint16_t aPrefix[kMaxCodes];
    uint8_t aSuffix[kMaxCodes];
    // A string is at most one character longer than the table has entries.
    uint8_t aStack[kMaxCodes + 1];
};

enum EvxImageOutcome
{
    evxImageDecoded, // complete, or stopped early because the data ended
    evxImageCorrupt, // a code the table cannot have
    evxImageNoStart, // no code size, or one no LZW stream can have
    evxImageNoCodeSize,
};

// Decodes one image's LZW stream (from its code size byte on) through the placer; iBudget is the number of
// pixels the file may still decode and is lowered by what this image decodes.
EvxImageOutcome DecodeImage(CvxByteReader& reader, CvxPixelPlacer& placer, SvxLZWTables& tables,
                            int64_t& iBudget)
{
    const int iCodeSize = reader.Get();
    if (iCodeSize < 0)
        return evxImageNoCodeSize;
    CvxSubBlocks blocks(reader);
    // Code sizes run from 1 (two-colour images written by some encoders) to 8; above 11 the first code would
    // already be wider than the 12 bits LZW allows.
    if (iCodeSize < 1 || iCodeSize > kMaxCodeBits - 1)
    {
        blocks.SkipRest();
        return evxImageNoStart;
    }
    const int32_t iClear = 1 << iCodeSize;
    const int32_t iEnd = iClear + 1;
    for (int32_t i = 0; i < iClear; ++i)
    {
        tables.aPrefix[i] = 0;
        tables.aSuffix[i] = static_cast<uint8_t>(i);
    }

    CvxCodeReader codes(blocks);
    int32_t cBits = iCodeSize + 1;
    int32_t iFree = iClear + 2;
    int32_t iPrevious = -1;
    uint8_t bFirst = 0;
    EvxImageOutcome outcome = evxImageDecoded;
    bool fDataEnded = false;

    while (!placer.Done())
    {
        if (iBudget <= 0)
            break;
        const int code = codes.Read(cBits);
        if (code < 0)
        {
            fDataEnded = true;
            break;
        }
        if (code == iClear)
        {
            cBits = iCodeSize + 1;
            iFree = iClear + 2;
            iPrevious = -1;
            continue;
        }
        if (code == iEnd)
            break;
        if (iPrevious < 0)
        {
            // The first code after a clear is a single character.
            if (code >= iClear)
            {
                outcome = evxImageCorrupt;
                break;
            }
            bFirst = static_cast<uint8_t>(code);
            iPrevious = code;
            --iBudget;
            placer.Put(bFirst);
            continue;
        }
        // A code may be at most the next free one (the string it is about to define: the previous string
        // and its own first character); anything above is corrupt data.
        if (code > iFree)
        {
            outcome = evxImageCorrupt;
            break;
        }
        int32_t sp = 0;
        int32_t c = code;
        if (code == iFree)
        {
            tables.aStack[sp++] = bFirst;
            c = iPrevious;
        }
        // Defined entries always have a smaller prefix, so the walk ends at a single character; the bound
        // only guards the stack.
        while (c >= iClear)
        {
            if (sp >= kMaxCodes)
            {
                outcome = evxImageCorrupt;
                break;
            }
            tables.aStack[sp++] = tables.aSuffix[c];
            c = tables.aPrefix[c];
        }
        if (outcome == evxImageCorrupt)
            break;
        bFirst = static_cast<uint8_t>(c);
        tables.aStack[sp++] = bFirst;
        iBudget -= sp;
        while (sp > 0 && placer.Put(tables.aStack[--sp]))
        {
        }
        if (iFree < kMaxCodes)
        {
            tables.aPrefix[iFree] = static_cast<uint16_t>(iPrevious);
            tables.aSuffix[iFree] = bFirst;
            ++iFree;
            if (iFree == (1 << cBits) && cBits < kMaxCodeBits)
                ++cBits;
        }
        iPrevious = code;
    }
    if (!fDataEnded)
        blocks.SkipRest();
    return outcome;
}

// 1 when every entry of the table is grey, else 2.
int32_t GreyFlag(const uint8_t* pRed, const uint8_t* pGreen, const uint8_t* pBlue, int32_t cEntries)
{
    for (int32_t i = 0; i < cEntries; ++i)
    {
        if (pRed[i] != pGreen[i] || pGreen[i] != pBlue[i])
            return 2;
    }
    return 1;
}

void ReadTable(const uint8_t* pTable, int32_t cEntries, SvxGifResult& result)
{
    std::memset(result.abRed, 0, sizeof result.abRed);
    std::memset(result.abGreen, 0, sizeof result.abGreen);
    std::memset(result.abBlue, 0, sizeof result.abBlue);
    for (int32_t i = 0; i < cEntries; ++i)
    {
        result.abRed[i] = pTable[3 * i];
        result.abGreen[i] = pTable[3 * i + 1];
        result.abBlue[i] = pTable[3 * i + 2];
    }
    result.cTableSize = cEntries;
    result.iGreyFlag = GreyFlag(result.abRed, result.abGreen, result.abBlue, cEntries);
}

// Skips an extension's sub-blocks up to the zero-length one or the end of the file.
void SkipSubBlocks(CvxByteReader& reader)
{
    CvxSubBlocks blocks(reader);
    blocks.SkipRest();
}

int32_t Fail(SvxGifResult& result, const char* pszText)
{
    result.pszLastFailure = pszText;
    return -1;
}

} // namespace

int32_t GifDecode(const char* pszFileName, SvxGifResult& result, const SvxDecodeLimits& limits)
{
    result = SvxGifResult();
    std::vector<uint8_t> bytes;
    switch (ReadFileBytes(pszFileName, bytes, limits))
    {
    case evxDecodeOK:
        return GifDecodeBytes(bytes, result, limits);
    case evxDecodeTooLarge:
    case evxDecodeConversionFailed:
        result.fTooLarge = true;
        return Fail(result, kGifTooLarge);
    default:
        return Fail(result, kGifCantOpen);
    }
}

int32_t GifDecodeBytes(std::span<const uint8_t> data, SvxGifResult& result, const SvxDecodeLimits& limits)
{
    result = SvxGifResult();
    CvxByteReader reader(data);

    const uint8_t* pHeader = reader.Take(6);
    if (pHeader == nullptr)
        return Fail(result, kGifCantRead);
    if (std::memcmp(pHeader, "GIF", 3) != 0)
        return Fail(result, kGifNotGif);
    if (std::memcmp(pHeader + 3, "87a", 3) != 0 && std::memcmp(pHeader + 3, "89a", 3) != 0)
        return Fail(result, kGifBadVersion);

    const uint8_t* pScreen = reader.Take(7);
    if (pScreen == nullptr)
        return Fail(result, kGifCantRead);
    int32_t iWidth = GetU16LE(pScreen);
    int32_t iHeight = GetU16LE(pScreen + 2);
    const uint8_t bFlags = pScreen[4];
    result.iBackground = pScreen[5];
    result.iAspect = pScreen[6];
    result.iColourResolution = ((bFlags >> 4) & 7) + 1;
    result.cTableSize = 1 << ((bFlags & 7) + 1);
    result.iTransparent = -1;

    const uint8_t* pGlobalTable = nullptr;
    const int32_t cGlobalEntries = result.cTableSize;
    if ((bFlags & 0x80) != 0)
    {
        pGlobalTable = reader.Take(size_t(3) * size_t(cGlobalEntries));
        if (pGlobalTable == nullptr)
            return Fail(result, kGifCantReadPalette);
        ReadTable(pGlobalTable, cGlobalEntries, result);
    }

    std::unique_ptr<SvxLZWTables> pTables;
    int64_t iBudget = kWorkPerPicture * limits.cMaxPixels;
    int32_t iResult = -1;
    for (;;)
    {
        const int iIntroducer = reader.Get();
        if (iIntroducer < 0 || iIntroducer == ';')
            break;
        if (iIntroducer == '!')
        {
            const int iLabel = reader.Get();
            if (iLabel < 0)
            {
                result.pszLastFailure = kGifBadExtension;
                break;
            }
            if (iLabel == 0xF9)
            {
                const int n = reader.Get();
                if (n <= 0)
                    continue;
                size_t c = size_t(n);
                const uint8_t* pBlock = reader.TakeUpTo(c);
                if (c >= 4)
                    result.iTransparent = (pBlock[0] & 1) != 0 ? pBlock[3] : -1;
                if (c < size_t(n))
                    break;
            }
            SkipSubBlocks(reader);
        }
        else if (iIntroducer == ',')
        {
            const uint8_t* pDescriptor = reader.Take(9);
            if (pDescriptor == nullptr)
            {
                result.pszLastFailure = kGifCantRead;
                break;
            }
            const int32_t iLeft = GetU16LE(pDescriptor);
            const int32_t iTop = GetU16LE(pDescriptor + 2);
            const int32_t iImageWidth = GetU16LE(pDescriptor + 4);
            const int32_t iImageHeight = GetU16LE(pDescriptor + 6);
            const uint8_t bImageFlags = pDescriptor[8];
            const uint8_t* pLocalTable = nullptr;
            int32_t cLocalEntries = 0;
            if ((bImageFlags & 0x80) != 0)
            {
                cLocalEntries = 1 << ((bImageFlags & 7) + 1);
                pLocalTable = reader.Take(size_t(3) * size_t(cLocalEntries));
                if (pLocalTable == nullptr)
                {
                    result.pszLastFailure = kGifCantReadPalette;
                    break;
                }
            }

            if (result.pixels.empty())
            {
                // Some writers leave the logical screen empty and rely on the image's own extent.
                if (iWidth == 0 || iHeight == 0)
                {
                    iWidth = iLeft + iImageWidth;
                    iHeight = iTop + iImageHeight;
                }
                if (!FitsLimits(iWidth, iHeight, limits))
                {
                    result.fTooLarge = true;
                    return Fail(result, kGifTooLarge);
                }
                try
                {
                    result.pixels.assign(size_t(iWidth) * size_t(iHeight), 0);
                    if (!pTables)
                        pTables = std::make_unique<SvxLZWTables>();
                }
                catch (const std::bad_alloc&)
                {
                    result.pixels.clear();
                    result.fTooLarge = true;
                    return Fail(result, kGifTooLarge);
                }
                result.iWidth = iWidth;
                result.iHeight = iHeight;
            }

            // The image is drawn with its own table when it has one.
            if (pLocalTable != nullptr)
                ReadTable(pLocalTable, cLocalEntries, result);
            else if (pGlobalTable != nullptr)
                ReadTable(pGlobalTable, cGlobalEntries, result);
            else
            {
                result.cTableSize = cGlobalEntries;
                result.iGreyFlag = 0;
            }

            CvxPixelPlacer placer(result.pixels.data(), iWidth, iHeight, iLeft, iTop, iImageWidth,
                                  iImageHeight, (bImageFlags & 0x40) != 0);
            switch (DecodeImage(reader, placer, *pTables, iBudget))
            {
            case evxImageDecoded:
                iResult = 0;
                break;
            case evxImageCorrupt:
            case evxImageNoStart:
                iResult = Fail(result, kGifCantDecodeImage);
                break;
            case evxImageNoCodeSize:
                iResult = Fail(result, kGifCantReadImage);
                break;
            }
        }
        // Any other byte between blocks is skipped.
    }
    return iResult;
}

bool GifToPicture(const SvxGifResult& result, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    if (!picture.Allocate(result.iWidth, result.iHeight, evxPixelIndexed8, limits) ||
        result.pixels.size() != picture.pixels.size())
    {
        picture.Clear();
        return false;
    }
    std::memcpy(picture.pixels.data(), result.pixels.data(), picture.pixels.size());
    const int32_t cEntries = std::min(result.cTableSize, 256);
    for (int32_t i = 0; i < cEntries; ++i)
        picture.palette[size_t(i)] = SvxPaletteColor{result.abRed[i], result.abGreen[i], result.abBlue[i]};
    picture.cPalette = 256;
    picture.fGrey = result.iGreyFlag == 1;
    picture.iTransparent = result.iTransparent;
    return true;
}

} // namespace Quillomere
