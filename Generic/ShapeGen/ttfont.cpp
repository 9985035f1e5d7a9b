// The TrueType font reader: the table directory, names, metrics, character maps, glyph outlines (composite
// glyphs resolved), kerning, contour flattening and the font cache.
#include "ShapeGen/ttfont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <tuple>

namespace Quillomere
{

namespace
{

// A bounds-checked window on big-endian bytes. Every read names an offset inside the window; a read that
// does not lie inside it whole gives 0 (callers check with Has first where 0 would be taken for data).
class CvxBytes
{
public:
    CvxBytes() noexcept = default;
    CvxBytes(const unsigned char* p, int64_t c) noexcept : m_p(p), m_c(p != nullptr && c > 0 ? c : 0) {}

    int64_t Size() const noexcept { return m_c; }
    const unsigned char* Data() const noexcept { return m_p; }
    bool Has(int64_t iOffset, int64_t cBytes) const noexcept
    {
        return iOffset >= 0 && cBytes >= 0 && iOffset <= m_c && cBytes <= m_c - iOffset;
    }
    uint32_t U8(int64_t i) const noexcept { return Has(i, 1) ? m_p[i] : 0; }
    uint32_t U16(int64_t i) const noexcept { return Has(i, 2) ? (uint32_t(m_p[i]) << 8) | m_p[i + 1] : 0; }
    int32_t S16(int64_t i) const noexcept { return static_cast<int16_t>(U16(i)); }
    uint32_t U32(int64_t i) const noexcept
    {
        return Has(i, 4) ? (uint32_t(m_p[i]) << 24) | (uint32_t(m_p[i + 1]) << 16) |
                               (uint32_t(m_p[i + 2]) << 8) | m_p[i + 3]
                         : 0;
    }
    // The bytes from an offset on, at most cBytes of them; empty when the offset is outside.
    CvxBytes Part(int64_t iOffset, int64_t cBytes) const noexcept
    {
        if (!Has(iOffset, 0) || cBytes <= 0)
            return {};
        return {m_p + iOffset, std::min(cBytes, m_c - iOffset)};
    }

private:
    const unsigned char* m_p = nullptr;
    int64_t m_c = 0;
};

template <class T>
CvxContiguousArray<T> CopyBytes(const CvxBytes& bytes)
{
    CvxContiguousArray<T> a;
    a.SetCount(static_cast<int32_t>(bytes.Size()));
    if (bytes.Size() > 0)
        std::memcpy(a.Data(), bytes.Data(), static_cast<size_t>(bytes.Size()));
    return a;
}

constexpr uint32_t Tag(const char (&sz)[5])
{
    return (uint32_t(uint8_t(sz[0])) << 24) | (uint32_t(uint8_t(sz[1])) << 16) |
           (uint32_t(uint8_t(sz[2])) << 8) | uint8_t(sz[3]);
}

// The names and the character map are those of this platform, encoding and language.
constexpr uint32_t kPlatformMicrosoft = 3;
constexpr uint32_t kEncodingUnicodeBMP = 1;
constexpr uint32_t kLanguageUSEnglish = 1033;

// Simple-glyph flags.
constexpr uint32_t kFlagOnCurve = 1;
constexpr uint32_t kFlagXShort = 2;
constexpr uint32_t kFlagYShort = 4;
constexpr uint32_t kFlagRepeat = 8;
constexpr uint32_t kFlagXSame = 16;
constexpr uint32_t kFlagYSame = 32;

// Component flags of composite glyphs.
constexpr uint32_t kArgsAreWords = 0x0001;
constexpr uint32_t kArgsAreXYValues = 0x0002;
constexpr uint32_t kHaveScale = 0x0008;
constexpr uint32_t kMoreComponents = 0x0020;
constexpr uint32_t kHaveXYScale = 0x0040;
constexpr uint32_t kHaveTwoByTwo = 0x0080;
constexpr uint32_t kScaledComponentOffset = 0x0800;
constexpr uint32_t kUnscaledComponentOffset = 0x1000;

// a × b for a 16.16 fixed-point b, rounded half away from zero.
int64_t MulFix(int64_t a, int64_t b)
{
    const int64_t p = a * b;
    const int64_t m = (p < 0 ? -p : p) + 0x8000;
    return p < 0 ? -(m >> 16) : (m >> 16);
}

int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// How one component's points are placed: the 2×2 matrix in 16.16 (x' = xx·x + xy·y, y' = yx·x + yy·y) and
// the offset added after it.
struct SvxPlacement
{
    int64_t xx = 0x10000, xy = 0, yx = 0, yy = 0x10000;
    int64_t dx = 0, dy = 0;
    bool fTransformed = false;
};

std::mutex g_cacheLock;
std::vector<CvxTTFont*>* g_papCache = nullptr;

std::vector<CvxTTFont*>& Cache()
{
    if (g_papCache == nullptr)
        g_papCache = new std::vector<CvxTTFont*>();
    return *g_papCache;
}

// The whole file, or nothing when it does not open, is no regular file or is larger than the reader takes.
std::vector<unsigned char> ReadFile(const std::string& strPath)
{
    std::vector<unsigned char> ab;
    FILE* pFile = std::fopen(strPath.c_str(), "rb");
    if (pFile == nullptr)
        return ab;
    if (std::fseek(pFile, 0, SEEK_END) == 0)
    {
        const long cBytes = std::ftell(pFile);
        if (cBytes > 0 && cBytes <= CvxTTFont::kMaxFileBytes && std::fseek(pFile, 0, SEEK_SET) == 0)
        {
            ab.resize(static_cast<size_t>(cBytes));
            if (std::fread(ab.data(), 1, ab.size(), pFile) != ab.size())
                ab.clear();
        }
    }
    std::fclose(pFile);
    return ab;
}

// A name with "\" read as "/", as UTF-8 for the operating system.
std::string FileName(const CvxConstantString& strName)
{
    CvxString str(strName);
    for (int32_t i = 0; i < str.Length(); ++i)
        if (str[i] == u'\\')
            str[i] = u'/';
    return str.UTF8();
}

bool IsBareName(const std::string& str)
{
    return !str.empty() && str != "." && str != ".." && str.find('/') == std::string::npos;
}

} // namespace

// ---- character maps ---------------------------------------------------------------------------------------

int32_t CvxCMap::Word(int64_t iOffset) const noexcept
{
    const CvxBytes bytes(reinterpret_cast<const unsigned char*>(m_acBytes.Data()), m_acBytes.Count());
    return bytes.Has(iOffset, 2) ? static_cast<int32_t>(bytes.U16(iOffset)) : -1;
}

int32_t CvxCMap::Byte(int64_t iOffset) const noexcept
{
    const CvxBytes bytes(reinterpret_cast<const unsigned char*>(m_acBytes.Data()), m_acBytes.Count());
    return bytes.Has(iOffset, 1) ? static_cast<int32_t>(bytes.U8(iOffset)) : -1;
}

int32_t CvxCMapByteEncoding::GlyphIndex(int32_t iCode) const
{
    if (iCode < 0 || iCode > 255)
        return 0;
    return std::max(0, Byte(6 + int64_t(iCode)));
}

CvxCMapSegmentEncoding::CvxCMapSegmentEncoding(CvxContiguousArray<char> acBytes)
    : CvxCMap(std::move(acBytes)), m_cSegments(0)
{
    // Four arrays of segCount words follow the 14-byte header, with a reserved word after the first.
    const int32_t cDeclared = std::max(0, Word(6)) / 2;
    const int64_t cRoom = cBytes() >= 16 ? (cBytes() - 16) / 8 : 0;
    m_cSegments = static_cast<int32_t>(std::min<int64_t>(cDeclared, cRoom));
}

int32_t CvxCMapSegmentEncoding::GlyphIndex(int32_t iCode) const
{
    if (iCode < 0 || iCode > 0xFFFF)
        return 0;
    // The declared segment count places the arrays, even when fewer segments fit.
    const int64_t cSegX2 = std::max(0, Word(6));
    const int64_t iEnd = 14, iStart = iEnd + cSegX2 + 2, iDelta = iStart + cSegX2, iRange = iDelta + cSegX2;
    // The first segment whose end is at or above the code: end codes are sorted.
    int32_t lo = 0, hi = m_cSegments;
    while (lo < hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        if (Word(iEnd + 2 * int64_t(mid)) < iCode)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= m_cSegments)
        return 0;
    const int64_t s = 2 * int64_t(lo);
    const int32_t iStartCode = Word(iStart + s), iIdDelta = Word(iDelta + s), iIdRange = Word(iRange + s);
    if (iStartCode < 0 || iIdDelta < 0 || iIdRange < 0 || iCode < iStartCode)
        return 0;
    if (iIdRange == 0)
        return (iCode + iIdDelta) & 0xFFFF;
    const int32_t iValue = Word(iRange + s + iIdRange + 2 * int64_t(iCode - iStartCode));
    return iValue > 0 ? (iValue + iIdDelta) & 0xFFFF : 0;
}

// ---- kerning ----------------------------------------------------------------------------------------------

CvxTTKernSubtableZero::CvxTTKernSubtableZero(CvxContiguousArray<unsigned char> abBytes)
    : CvxTTKernSubtable(std::move(abBytes)), m_cPairs(0)
{
    const CvxBytes bytes(this->abBytes().Data(), this->abBytes().Count());
    const int64_t cRoom = bytes.Size() >= 8 ? (bytes.Size() - 8) / 6 : 0;
    m_cPairs = static_cast<int32_t>(std::min<int64_t>(bytes.U16(0), cRoom));
}

int32_t CvxTTKernSubtableZero::Kerning(int32_t iLeft, int32_t iRight) const
{
    const CvxBytes bytes(abBytes().Data(), abBytes().Count());
    const uint32_t uKey = (uint32_t(iLeft & 0xFFFF) << 16) | uint32_t(iRight & 0xFFFF);
    int32_t lo = 0, hi = m_cPairs;
    while (lo < hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        const int64_t i = 8 + 6 * int64_t(mid);
        const uint32_t u = bytes.U32(i);
        if (u == uKey)
            return bytes.S16(i + 4);
        if (u < uKey)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

// ---- parsing ----------------------------------------------------------------------------------------------

// Reads one font's tables from the file bytes into the font.
class CvxTTFont::CvxParser
{
public:
    CvxParser(CvxTTFont& font, const unsigned char* pBytes, int64_t cBytes)
        : m_font(font), m_file(pBytes, cBytes),
          m_cPointBudget(
              static_cast<size_t>(std::min<int64_t>(kPointsPerFileByte * m_file.Size(), kMaxFontPoints)))
    {
        ReadDirectory();
    }

    // The (3, 1, 1033) names; false when the unique identifier is empty.
    bool ReadNames();
    // Every other table; false when the font is unusable (unitsPerEm out of range).
    bool ReadTables();

private:
    struct SvxTable
    {
        uint32_t uTag;
        CvxBytes bytes;
    };

    void ReadDirectory();
    CvxBytes Table(uint32_t uTag) const;
    void ReadGlyphs();
    bool ReadSimpleGlyph(const CvxBytes& glyph, int32_t cContours);
    void ResolveComposite(int32_t iGlyph);
    bool AppendComponents(int32_t iGlyph, int32_t iDepth, int32_t& cVisits);
    void AppendSimple(int32_t iGlyph);
    void ReadCMap();
    void ReadMetrics(uint32_t uHeader, uint32_t uMetrics, bool fVertical);
    void ReadKerning();
    CvxBytes GlyphBytes(int32_t iGlyph) const;

    CvxTTFont& m_font;
    CvxBytes m_file;
    std::vector<SvxTable> m_aTables;
    // Each glyph's place in 'glyf' ({offset, length}, length 0 for an empty or damaged entry).
    std::vector<std::pair<int64_t, int64_t>> m_aGlyphPlaces;
    CvxBytes m_glyf;
    // The most points the whole font may hold: composites copy their components' points, so a small file
    // could otherwise ask for far more memory than it has bytes.
    size_t m_cPointBudget = 0;
    // While a composite glyph is resolved: the glyphs whose components are being read (outermost first), and
    // where the glyph's points begin.
    std::vector<int32_t> m_aiAncestors;
    size_t m_iGlyphPoints = 0;
};

void CvxTTFont::CvxParser::ReadDirectory()
{
    const int64_t cTables =
        std::min<int64_t>(m_file.U16(4), m_file.Size() >= 12 ? (m_file.Size() - 12) / 16 : 0);
    for (int64_t i = 0; i < cTables; ++i)
    {
        const int64_t r = 12 + 16 * i;
        const int64_t iOffset = m_file.U32(r + 8), cLength = m_file.U32(r + 12);
        // A table that does not lie inside the file is taken as absent.
        if (m_file.Has(iOffset, cLength))
            m_aTables.push_back({m_file.U32(r), m_file.Part(iOffset, cLength)});
    }
}

CvxBytes CvxTTFont::CvxParser::Table(uint32_t uTag) const
{
    for (const SvxTable& table : m_aTables)
        if (table.uTag == uTag)
            return table.bytes;
    return {};
}

bool CvxTTFont::CvxParser::ReadNames()
{
    const CvxBytes name = Table(Tag("name"));
    const int64_t cRecords = std::min<int64_t>(name.U16(2), name.Size() >= 6 ? (name.Size() - 6) / 12 : 0);
    const int64_t iStorage = name.U16(4);
    for (int64_t i = 0; i < cRecords; ++i)
    {
        const int64_t r = 6 + 12 * i;
        if (name.U16(r) != kPlatformMicrosoft || name.U16(r + 2) != kEncodingUnicodeBMP ||
            name.U16(r + 4) != kLanguageUSEnglish)
            continue;
        const uint32_t idName = name.U16(r + 6);
        const int64_t cBytes = name.U16(r + 8), iOffset = iStorage + name.U16(r + 10);
        const int32_t* pSlot = std::find(std::begin(kNameIDs), std::end(kNameIDs), int32_t(idName));
        if (pSlot == std::end(kNameIDs) || !name.Has(iOffset, cBytes))
            continue;
        CvxString& str = m_font.m_astrNames[pSlot - std::begin(kNameIDs)];
        str = CvxString();
        for (int64_t k = 0; k + 1 < cBytes; k += 2)
            str.Append(static_cast<char16_t>(name.U16(iOffset + k)));
    }
    return m_font.strName(kNameUniqueID).Length() > 0;
}

bool CvxTTFont::CvxParser::ReadTables()
{
    const CvxBytes head = Table(Tag("head"));
    if (!head.Has(0, 54))
        return false;
    m_font.m_iUnitsPerEm = static_cast<int32_t>(head.U16(18));
    if (m_font.m_iUnitsPerEm < kMinUnitsPerEm || m_font.m_iUnitsPerEm > kMaxUnitsPerEm)
        return false;
    m_font.m_yMin = head.S16(38);
    m_font.m_yMax = head.S16(42);
    const CvxBytes maxp = Table(Tag("maxp"));
    m_font.m_aGlyphs.resize(maxp.Has(4, 2) ? maxp.U16(4) : 0);

    // 'loca': numGlyphs + 1 offsets into 'glyf'; a glyph whose range is not inside 'glyf', or runs backwards,
    // is empty, and so is every glyph beyond the offsets the table holds.
    const bool fLong = head.S16(50) != 0;
    const CvxBytes loca = Table(Tag("loca"));
    m_glyf = Table(Tag("glyf"));
    const int64_t cEntry = fLong ? 4 : 2;
    const int64_t cOffsets = std::min<int64_t>(int64_t(m_font.NumGlyphs()) + 1, loca.Size() / cEntry);
    m_aGlyphPlaces.assign(m_font.m_aGlyphs.size(), {0, 0});
    for (int64_t i = 0; i + 1 < cOffsets; ++i)
    {
        const int64_t a = fLong ? loca.U32(4 * i) : 2 * int64_t(loca.U16(2 * i));
        const int64_t b = fLong ? loca.U32(4 * i + 4) : 2 * int64_t(loca.U16(2 * i + 2));
        if (a < b && m_glyf.Has(a, b - a))
            m_aGlyphPlaces[i] = {a, b - a};
    }
    ReadGlyphs();
    ReadCMap();
    ReadMetrics(Tag("hhea"), Tag("hmtx"), false);
    ReadMetrics(Tag("vhea"), Tag("vmtx"), true);
    ReadKerning();
    return true;
}

CvxBytes CvxTTFont::CvxParser::GlyphBytes(int32_t iGlyph) const
{
    if (iGlyph < 0 || iGlyph >= static_cast<int32_t>(m_aGlyphPlaces.size()))
        return {};
    return m_glyf.Part(m_aGlyphPlaces[iGlyph].first, m_aGlyphPlaces[iGlyph].second);
}

void CvxTTFont::CvxParser::ReadGlyphs()
{
    std::vector<int32_t> aiComposites;
    // Room for what an outline usually costs (a point takes two to three bytes), so that the lists grow
    // without copying in the common case.
    m_font.m_aPoints.reserve(std::min(m_cPointBudget, static_cast<size_t>(m_glyf.Size() / 2)));
    m_font.m_aiContourEnds.reserve(static_cast<size_t>(m_glyf.Size() / 32));
    for (int32_t i = 0; i < m_font.NumGlyphs(); ++i)
    {
        const CvxBytes glyph = GlyphBytes(i);
        if (!glyph.Has(0, 10))
            continue;
        SvxGlyph& g = m_font.m_aGlyphs[i];
        g.metrics.xMin = glyph.S16(2);
        g.metrics.yMin = glyph.S16(4);
        g.metrics.xMax = glyph.S16(6);
        g.metrics.yMax = glyph.S16(8);
        const int32_t cContours = glyph.S16(0);
        if (cContours < 0)
        {
            aiComposites.push_back(i);
            continue;
        }
        g.iFirstContour = static_cast<int32_t>(m_font.m_aiContourEnds.size());
        const size_t cPoints = m_font.m_aPoints.size();
        if (ReadSimpleGlyph(glyph, cContours))
        {
            g.cContours = cContours;
            continue;
        }
        // A damaged outline leaves the glyph with its box and no contours.
        m_font.m_aiContourEnds.resize(static_cast<size_t>(g.iFirstContour));
        m_font.m_aPoints.resize(cPoints);
    }
    // Components are resolved once every simple glyph is there.
    for (int32_t i : aiComposites)
        ResolveComposite(i);
}

bool CvxTTFont::CvxParser::ReadSimpleGlyph(const CvxBytes& glyph, int32_t cContours)
{
    if (cContours == 0)
        return true;
    int64_t p = 10;
    if (!glyph.Has(p, 2 * int64_t(cContours) + 2))
        return false;
    // End points rise strictly; the last one fixes the point count.
    const int32_t iPointBase = static_cast<int32_t>(m_font.m_aPoints.size());
    int64_t iLastEnd = -1;
    for (int32_t k = 0; k < cContours; ++k, p += 2)
    {
        const int64_t iEnd = glyph.U16(p);
        if (iEnd <= iLastEnd)
            return false;
        iLastEnd = iEnd;
        m_font.m_aiContourEnds.push_back(iPointBase + static_cast<int32_t>(iEnd) + 1);
    }
    const int64_t cPoints = iLastEnd + 1;
    p += 2 + glyph.U16(p); // the instructions are skipped
    // Flags repeat, so a point may cost less than a byte; the font's budget bounds what is allocated.
    if (!glyph.Has(p, 0) || static_cast<size_t>(iPointBase + cPoints) > m_cPointBudget)
        return false;
    std::vector<uint8_t> abFlags(static_cast<size_t>(cPoints));
    for (int64_t i = 0; i < cPoints;)
    {
        if (!glyph.Has(p, 1))
            return false;
        const uint8_t bFlag = static_cast<uint8_t>(glyph.U8(p++));
        abFlags[i++] = bFlag;
        if ((bFlag & kFlagRepeat) != 0)
        {
            if (!glyph.Has(p, 1))
                return false;
            const int64_t cRepeat = glyph.U8(p++);
            if (cRepeat > cPoints - i)
                return false;
            for (int64_t k = 0; k < cRepeat; ++k)
                abFlags[i++] = bFlag;
        }
    }
    m_font.m_aPoints.resize(static_cast<size_t>(iPointBase + cPoints));
    SvxTTPoint* pPoints = m_font.m_aPoints.data() + iPointBase;
    // The x deltas of every point, then the y deltas, summed into absolute coordinates.
    const auto ReadAxis = [&](uint32_t uShort, uint32_t uSame, int32_t SvxTTPoint::*pCoordinate) -> bool
    {
        int64_t v = 0;
        for (int64_t i = 0; i < cPoints; ++i)
        {
            const uint32_t f = abFlags[i];
            if ((f & uShort) != 0)
            {
                if (!glyph.Has(p, 1))
                    return false;
                const int64_t d = glyph.U8(p++);
                v += (f & uSame) != 0 ? d : -d;
            }
            else if ((f & uSame) == 0)
            {
                if (!glyph.Has(p, 2))
                    return false;
                v += glyph.S16(p);
                p += 2;
            }
            pPoints[i].*pCoordinate = ClampToInt32(v);
        }
        return true;
    };
    if (!ReadAxis(kFlagXShort, kFlagXSame, &SvxTTPoint::x) ||
        !ReadAxis(kFlagYShort, kFlagYSame, &SvxTTPoint::y))
        return false;
    for (int64_t i = 0; i < cPoints; ++i)
        pPoints[i].fOffCurve = (abFlags[i] & kFlagOnCurve) != 0 ? 0 : 1;
    return true;
}

void CvxTTFont::CvxParser::ResolveComposite(int32_t iGlyph)
{
    SvxGlyph& g = m_font.m_aGlyphs[iGlyph];
    g.iFirstContour = static_cast<int32_t>(m_font.m_aiContourEnds.size());
    const size_t cPoints = m_font.m_aPoints.size();
    int32_t cVisits = 0;
    m_aiAncestors.clear();
    m_iGlyphPoints = cPoints;
    if (AppendComponents(iGlyph, 0, cVisits))
    {
        g.cContours = static_cast<int32_t>(m_font.m_aiContourEnds.size()) - g.iFirstContour;
        return;
    }
    m_font.m_aiContourEnds.resize(static_cast<size_t>(g.iFirstContour));
    m_font.m_aPoints.resize(cPoints);
    g.cContours = 0;
}

void CvxTTFont::CvxParser::AppendSimple(int32_t iGlyph)
{
    const SvxGlyph& g = m_font.m_aGlyphs[iGlyph];
    const int32_t iNewBase = static_cast<int32_t>(m_font.m_aPoints.size());
    if (g.cContours == 0)
        return;
    const int32_t iOldBase = g.iFirstContour == 0 ? 0 : m_font.m_aiContourEnds[g.iFirstContour - 1];
    const int32_t iOldEnd = m_font.m_aiContourEnds[g.iFirstContour + g.cContours - 1];
    for (int32_t k = 0; k < g.cContours; ++k)
        m_font.m_aiContourEnds.push_back(m_font.m_aiContourEnds[g.iFirstContour + k] - iOldBase + iNewBase);
    // Resizing first and copying by index afterwards: the source lies in the same vector.
    m_font.m_aPoints.resize(m_font.m_aPoints.size() + static_cast<size_t>(iOldEnd - iOldBase));
    std::copy(m_font.m_aPoints.begin() + iOldBase, m_font.m_aPoints.begin() + iOldEnd,
              m_font.m_aPoints.begin() + iNewBase);
}

// Appends the points and contours of glyph iGlyph's components, each placed by its matrix and offset. A
// component that names no glyph, the glyph itself or one of the glyphs it lies inside, or that nests deeper
// than kMaxComponentDepth, is skipped. False when the records are damaged or the glyph passes the limits of
// visits or points.
bool CvxTTFont::CvxParser::AppendComponents(int32_t iGlyph, int32_t iDepth, int32_t& cVisits)
{
    const CvxBytes glyph = GlyphBytes(iGlyph);
    if (!glyph.Has(0, 10))
        return true;
    if (glyph.S16(0) >= 0)
    {
        const SvxGlyph& g = m_font.m_aGlyphs[iGlyph];
        const int32_t cPoints =
            g.cContours == 0 ? 0
                             : m_font.m_aiContourEnds[g.iFirstContour + g.cContours - 1] -
                                   (g.iFirstContour == 0 ? 0 : m_font.m_aiContourEnds[g.iFirstContour - 1]);
        const size_t cAfter = m_font.m_aPoints.size() + static_cast<size_t>(cPoints);
        if (cAfter - m_iGlyphPoints > static_cast<size_t>(kMaxGlyphPoints) || cAfter > m_cPointBudget)
            return false;
        AppendSimple(iGlyph);
        return true;
    }
    m_aiAncestors.push_back(iGlyph);
    int64_t p = 10;
    uint32_t uFlags = kMoreComponents;
    while ((uFlags & kMoreComponents) != 0)
    {
        if (++cVisits > kMaxComponentVisits || !glyph.Has(p, 4))
            return false;
        uFlags = glyph.U16(p);
        const int32_t iComponent = static_cast<int32_t>(glyph.U16(p + 2));
        p += 4;
        SvxPlacement place;
        const int64_t cArgs = (uFlags & kArgsAreWords) != 0 ? 4 : 2;
        if (!glyph.Has(p, cArgs))
            return false;
        // Point-matched components (arguments that are point numbers) stay where they are.
        if ((uFlags & kArgsAreXYValues) != 0)
        {
            place.dx = cArgs == 4 ? glyph.S16(p) : static_cast<int8_t>(glyph.U8(p));
            place.dy = cArgs == 4 ? glyph.S16(p + 2) : static_cast<int8_t>(glyph.U8(p + 1));
        }
        p += cArgs;
        // 2.14 fixed-point scales, kept as 16.16: one for both axes, one per axis, or the whole matrix.
        const int64_t cScales = (uFlags & kHaveScale) != 0      ? 1
                                : (uFlags & kHaveXYScale) != 0  ? 2
                                : (uFlags & kHaveTwoByTwo) != 0 ? 4
                                                                : 0;
        if (!glyph.Has(p, 2 * cScales))
            return false;
        const auto Scale = [&](int64_t k) { return int64_t(glyph.S16(p + 2 * k)) * 4; };
        if (cScales == 1)
            place.xx = place.yy = Scale(0);
        else if (cScales == 2)
            std::tie(place.xx, place.yy) = std::make_tuple(Scale(0), Scale(1));
        else if (cScales == 4)
            std::tie(place.xx, place.yx, place.xy, place.yy) =
                std::make_tuple(Scale(0), Scale(1), Scale(2), Scale(3));
        p += 2 * cScales;
        place.fTransformed = cScales > 0;
        if (place.fTransformed && (uFlags & kScaledComponentOffset) != 0 &&
            (uFlags & kUnscaledComponentOffset) == 0)
        {
            const auto Length = [](int64_t a, int64_t b)
            { return static_cast<int64_t>(std::llround(std::hypot(double(a), double(b)))); };
            place.dx = MulFix(place.dx, Length(place.xx, place.xy));
            place.dy = MulFix(place.dy, Length(place.yy, place.yx));
        }
        const bool fNamesAncestor =
            std::find(m_aiAncestors.begin(), m_aiAncestors.end(), iComponent) != m_aiAncestors.end();
        if (iComponent >= m_font.NumGlyphs() || fNamesAncestor || iDepth + 1 > kMaxComponentDepth)
            continue;
        const size_t iFirst = m_font.m_aPoints.size();
        if (!AppendComponents(iComponent, iDepth + 1, cVisits))
            return false;
        for (size_t i = iFirst; i < m_font.m_aPoints.size(); ++i)
        {
            SvxTTPoint& pt = m_font.m_aPoints[i];
            int64_t x = pt.x, y = pt.y;
            if (place.fTransformed)
            {
                const int64_t x0 = x;
                x = MulFix(x0, place.xx) + MulFix(y, place.xy);
                y = MulFix(x0, place.yx) + MulFix(y, place.yy);
            }
            pt.x = ClampToInt32(x + place.dx);
            pt.y = ClampToInt32(y + place.dy);
        }
    }
    m_aiAncestors.pop_back();
    return true;
}

void CvxTTFont::CvxParser::ReadCMap()
{
    const CvxBytes cmap = Table(Tag("cmap"));
    const int64_t cRecords = std::min<int64_t>(cmap.U16(2), cmap.Size() >= 4 ? (cmap.Size() - 4) / 8 : 0);
    for (int64_t i = 0; i < cRecords; ++i)
    {
        const int64_t r = 4 + 8 * i;
        const int64_t iOffset = cmap.U32(r + 4);
        if (cmap.U16(r) != kPlatformMicrosoft || cmap.U16(r + 2) != kEncodingUnicodeBMP ||
            !cmap.Has(iOffset, 4))
            continue;
        const uint32_t uFormat = cmap.U16(iOffset);
        if (uFormat != 0 && uFormat != 4)
            continue;
        // The copy holds what the subtable's own length says, as far as the table holds it.
        CvxContiguousArray<char> acBytes = CopyBytes<char>(cmap.Part(iOffset, cmap.U16(iOffset + 2)));
        if (uFormat == 0)
            m_font.m_pCMap = std::make_unique<CvxCMapByteEncoding>(std::move(acBytes));
        else
            m_font.m_pCMap = std::make_unique<CvxCMapSegmentEncoding>(std::move(acBytes));
        return;
    }
}

void CvxTTFont::CvxParser::ReadMetrics(uint32_t uHeader, uint32_t uMetrics, bool fVertical)
{
    const CvxBytes header = Table(uHeader), metrics = Table(uMetrics);
    const int64_t cGlyphs = m_font.NumGlyphs();
    const int64_t cLong = std::min({int64_t(header.U16(34)), cGlyphs, metrics.Size() / 4});
    if (!header.Has(34, 2) || cLong == 0)
        return;
    m_font.m_fVerticalMetrics = m_font.m_fVerticalMetrics || fVertical;
    int32_t iAdvance = 0;
    for (int64_t i = 0; i < cGlyphs; ++i)
    {
        SvxTTGlyphMetrics& m = m_font.m_aGlyphs[i].metrics;
        int32_t iBearing = 0;
        if (i < cLong)
        {
            iAdvance = static_cast<int32_t>(metrics.U16(4 * i));
            iBearing = metrics.S16(4 * i + 2);
        }
        else
            iBearing = metrics.S16(4 * cLong + 2 * (i - cLong));
        (fVertical ? m.iAdvanceHeight : m.iAdvanceWidth) = iAdvance;
        (fVertical ? m.iTopSideBearing : m.iLeftSideBearing) = iBearing;
    }
}

void CvxTTFont::CvxParser::ReadKerning()
{
    const CvxBytes kern = Table(Tag("kern"));
    if (!kern.Has(0, 4) || kern.U16(0) != 0)
        return;
    const int64_t cTables = kern.U16(2);
    int64_t p = 4;
    for (int64_t k = 0; k < cTables && kern.Has(p, 6); ++k)
    {
        const int64_t cLength = kern.U16(p + 2);
        const uint32_t uFormat = kern.U16(p + 4) >> 8;
        // A last subtable runs to the table's end: large ones overflow their 16-bit length.
        const int64_t cData = k + 1 == cTables ? kern.Size() - p - 6 : cLength - 6;
        if (uFormat == 0 && cData > 0)
            m_font.m_apKern.push_back(
                std::make_unique<CvxTTKernSubtableZero>(CopyBytes<unsigned char>(kern.Part(p + 6, cData))));
        if (cLength < 6)
            break;
        p += cLength;
    }
}

// ---- the font ---------------------------------------------------------------------------------------------

CvxTTFont::~CvxTTFont() = default;

CvxTTFont* CvxTTFont::Parse(const unsigned char* pBytes, int64_t cBytes)
{
    std::unique_ptr<CvxTTFont> pFont(new CvxTTFont());
    CvxParser parser(*pFont, pBytes, cBytes);
    if (!parser.ReadNames() || !parser.ReadTables())
        return nullptr;
    return pFont.release();
}

CvxTTFont* CvxTTFont::Open(const CvxConstantString& strName, bool fBareNameOnly)
{
    const std::string strFile = FileName(strName);
    if (strFile.empty() || (fBareNameOnly && !IsBareName(strFile)))
        return nullptr;
    std::vector<unsigned char> abFile;
    if (!fBareNameOnly)
        abFile = ReadFile(strFile);
    // Without a font folder there is no second place to look (not the root folder).
    const std::string strFolder = FileName(CvxString(u"%FontPath%").ExpandMacros());
    if (abFile.empty() && !strFolder.empty())
        abFile = ReadFile(strFolder + "/" + strFile);
    if (abFile.empty())
        return nullptr;

    std::unique_ptr<CvxTTFont> pFont(new CvxTTFont());
    CvxParser parser(*pFont, abFile.data(), static_cast<int64_t>(abFile.size()));
    if (!parser.ReadNames())
        return nullptr;
    // The cache lock is held while the tables are read, so that two threads opening one font make one.
    std::lock_guard<std::mutex> lock(g_cacheLock);
    for (CvxTTFont* pCached : Cache())
        if (pCached->strName(kNameUniqueID) == pFont->strName(kNameUniqueID))
            return pCached;
    if (!parser.ReadTables())
        return nullptr;
    Cache().push_back(pFont.get());
    return pFont.release();
}

void CvxTTFont::ReleaseFontCache()
{
    std::lock_guard<std::mutex> lock(g_cacheLock);
    for (CvxTTFont* pFont : Cache())
        delete pFont;
    Cache().clear();
}

int32_t CvxTTFont::cCachedFonts()
{
    std::lock_guard<std::mutex> lock(g_cacheLock);
    return static_cast<int32_t>(Cache().size());
}

const CvxString& CvxTTFont::strName(int32_t idName) const
{
    static const CvxString s_strEmpty;
    const int32_t* pSlot = std::find(std::begin(kNameIDs), std::end(kNameIDs), idName);
    return pSlot != std::end(kNameIDs) ? m_astrNames[pSlot - std::begin(kNameIDs)] : s_strEmpty;
}

const CvxTTKernSubtable* CvxTTFont::pKernSubtable(int32_t i) const
{
    return i >= 0 && i < cKernSubtables() ? m_apKern[static_cast<size_t>(i)].get() : nullptr;
}

int32_t CvxTTFont::GlyphIndex(int32_t iCode) const
{
    return m_pCMap != nullptr ? m_pCMap->GlyphIndex(iCode & 0xFFFF) : 0;
}

SvxTTGlyphMetrics CvxTTFont::Metrics(int32_t iGlyph) const
{
    return iGlyph >= 0 && iGlyph < NumGlyphs() ? m_aGlyphs[static_cast<size_t>(iGlyph)].metrics
                                               : SvxTTGlyphMetrics();
}

int32_t CvxTTFont::cContours(int32_t iGlyph) const
{
    return iGlyph >= 0 && iGlyph < NumGlyphs() ? m_aGlyphs[static_cast<size_t>(iGlyph)].cContours : 0;
}

SvxTTContourPoints CvxTTFont::Contour(int32_t iGlyph, int32_t iContour) const
{
    if (iContour < 0 || iContour >= cContours(iGlyph))
        return {nullptr, 0};
    const int32_t c = m_aGlyphs[static_cast<size_t>(iGlyph)].iFirstContour + iContour;
    const int32_t iStart = c == 0 ? 0 : m_aiContourEnds[static_cast<size_t>(c - 1)];
    return {m_aPoints.data() + iStart, m_aiContourEnds[static_cast<size_t>(c)] - iStart};
}

float CvxTTFont::GlyphWidth(int32_t iGlyph) const
{
    const SvxTTGlyphMetrics m = Metrics(iGlyph);
    return static_cast<float>(m.xMax - m.xMin) / static_cast<float>(m_iUnitsPerEm);
}

float CvxTTFont::GlyphHeight(int32_t iGlyph) const
{
    const SvxTTGlyphMetrics m = Metrics(iGlyph);
    return static_cast<float>(m.yMax - m.yMin) / static_cast<float>(m_iUnitsPerEm);
}

float CvxTTFont::AdvanceWidth(int32_t iGlyph) const
{
    return static_cast<float>(Metrics(iGlyph).iAdvanceWidth) / static_cast<float>(m_iUnitsPerEm);
}

float CvxTTFont::AdvanceHeight(int32_t iGlyph) const
{
    if (iGlyph < 0 || iGlyph >= NumGlyphs())
        return 0.0f;
    const int32_t iAdvance = Metrics(iGlyph).iAdvanceHeight;
    return iAdvance != 0 ? static_cast<float>(iAdvance) / static_cast<float>(m_iUnitsPerEm) : FontHeight();
}

float CvxTTFont::FontHeight() const
{
    return static_cast<float>(m_yMax - m_yMin) / static_cast<float>(m_iUnitsPerEm);
}

float CvxTTFont::Kerning(int32_t iLeft, int32_t iRight) const
{
    if (m_apKern.empty())
        return 0.0f;
    return static_cast<float>(m_apKern.front()->Kerning(iLeft, iRight)) / static_cast<float>(m_iUnitsPerEm);
}

// ---- outlines ---------------------------------------------------------------------------------------------

void CvxTTFont::GlyphOutline(int32_t iCode, CvxDynArray<CvxPolygonGeneral2D>& apolyOut, int32_t r) const
{
    GlyphIndexOutline(GlyphIndex(iCode), apolyOut, r);
}

void CvxTTFont::GlyphIndexOutline(int32_t iGlyph, CvxDynArray<CvxPolygonGeneral2D>& apolyOut, int32_t r) const
{
    for (int32_t k = 0; k < cContours(iGlyph); ++k)
    {
        CvxPolygonGeneral2D& poly = apolyOut[apolyOut.Count()];
        FlattenContour(Contour(iGlyph, k), poly, r);
        poly.SwapDirection();
    }
}

void CvxTTFont::FlattenContour(const SvxTTContourPoints& contour, CvxPolygonGeneral2D& poly, int32_t r) const
{
    const int32_t n = contour.cPoints;
    if (n < 2)
        return;
    const float fUnits = static_cast<float>(m_iUnitsPerEm);
    const auto At = [&](int32_t i)
    { return CvxVector2D(contour.pPoints[i].x / fUnits, contour.pPoints[i].y / fUnits); };
    const auto Mid = [](const CvxVector2D& a, const CvxVector2D& b)
    { return CvxVector2D((a.x() + b.x()) * 0.5f, (a.y() + b.y()) * 0.5f); };
    const auto Emit = [&poly](const CvxVector2D& v) { poly[poly.cVertices()] = v; };
    // The r points t = 0, 1/r, ... (r - 1)/r of the quadratic curve from s through c to e.
    const auto Curve = [&](const CvxVector2D& s, const CvxVector2D& c, const CvxVector2D& e)
    {
        for (int32_t k = 0; k < r; ++k)
        {
            const float t = static_cast<float>(k) / static_cast<float>(r), u = 1.0f - t;
            Emit(CvxVector2D(u * u * s.x() + 2.0f * t * u * c.x() + t * t * e.x(),
                             u * u * s.y() + 2.0f * t * u * c.y() + t * t * e.y()));
        }
    };
    for (int32_t j = 1; j < n;)
    {
        const bool fAOff = contour.pPoints[j - 1].fOffCurve != 0, fBOff = contour.pPoints[j].fOffCurve != 0;
        const int32_t iD = j == n - 1 ? 0 : j + 1;
        const bool fDOff = contour.pPoints[iD].fOffCurve != 0;
        const CvxVector2D a = At(j - 1), b = At(j), d = At(iD);
        if (!fBOff)
        {
            // On to on emits the start (and at the end the last point too); off to on emits nothing.
            if (!fAOff)
            {
                Emit(a);
                if (j == n - 1)
                    Emit(b);
            }
            ++j;
            continue;
        }
        const CvxVector2D s = fAOff ? Mid(a, b) : a;
        if (fDOff)
        {
            Curve(s, b, Mid(b, d));
            ++j;
            continue;
        }
        Curve(s, b, d);
        if (j == n - 2)
            Emit(d);
        j += 2;
    }
    const int32_t c = poly.cVertices();
    if (c >= 2 && poly[c - 1].x() == poly[0].x() && poly[c - 1].y() == poly[0].y())
        poly.aVertices().SetCount(c - 1);
}

} // namespace Quillomere
