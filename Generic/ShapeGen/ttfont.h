// CvxTTFont: the TrueType font reader, its character maps and kerning subtables, and the module-wide cache
// of parsed fonts.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "ShapeGen/polygon2d.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quillomere
{

// A character map: the glyph index of a 16-bit character code, from a byte copy of one subtable. A look-up
// that would read past the copy gives glyph 0.
class CvxCMap
{
public:
    explicit CvxCMap(CvxContiguousArray<char> acBytes) : m_acBytes(std::move(acBytes)) {}
    virtual ~CvxCMap() = default;
    virtual int32_t GlyphIndex(int32_t iCode) const = 0;
    // The subtable's format number.
    virtual int32_t Format() const = 0;

protected:
    // The unsigned 16-bit big-endian value at a byte offset of the copy, or -1 when it is not all inside.
    int32_t Word(int64_t iOffset) const noexcept;
    int32_t Byte(int64_t iOffset) const noexcept;
    int32_t cBytes() const noexcept { return m_acBytes.Count(); }

private:
    CvxContiguousArray<char> m_acBytes;
};

// Format 0: codes 0 to 255 index a byte array of glyph indices.
class CvxCMapByteEncoding : public CvxCMap
{
public:
    using CvxCMap::CvxCMap;
    int32_t GlyphIndex(int32_t iCode) const override;
    int32_t Format() const override { return 0; }
};

// Format 4: segments of consecutive codes, each mapped by a delta or through the glyph array.
class CvxCMapSegmentEncoding : public CvxCMap
{
public:
    // The segment count is capped by the segments the copy holds whole.
    explicit CvxCMapSegmentEncoding(CvxContiguousArray<char> acBytes);
    int32_t GlyphIndex(int32_t iCode) const override;
    int32_t Format() const override { return 4; }
    int32_t cSegments() const noexcept { return m_cSegments; }

private:
    int32_t m_cSegments;
};

// A kerning subtable: the adjustment in font units of a left and a right glyph, from a byte copy of the
// subtable's data after its 6-byte header.
class CvxTTKernSubtable
{
public:
    explicit CvxTTKernSubtable(CvxContiguousArray<unsigned char> abBytes) : m_abBytes(std::move(abBytes)) {}
    virtual ~CvxTTKernSubtable() = default;
    virtual int32_t Kerning(int32_t iLeft, int32_t iRight) const = 0;

protected:
    const CvxContiguousArray<unsigned char>& abBytes() const noexcept { return m_abBytes; }

private:
    CvxContiguousArray<unsigned char> m_abBytes;
};

// Format 0: pairs sorted by (left << 16) + right, found by binary search.
class CvxTTKernSubtableZero : public CvxTTKernSubtable
{
public:
    // The pair count is capped by the pairs the copy holds whole.
    explicit CvxTTKernSubtableZero(CvxContiguousArray<unsigned char> abBytes);
    int32_t Kerning(int32_t iLeft, int32_t iRight) const override;
    int32_t cPairs() const noexcept { return m_cPairs; }

private:
    int32_t m_cPairs;
};

// One point of a glyph contour, in font units; off-curve points are quadratic control points.
struct SvxTTPoint
{
    int32_t x;
    int32_t y;
    int32_t fOffCurve;
};

// The points of one contour of a parsed glyph (valid while the font lives).
struct SvxTTContourPoints
{
    const SvxTTPoint* pPoints;
    int32_t cPoints;
};

// The metrics of one glyph in font units: its box (0 for an empty glyph), horizontal and vertical advances
// and bearings.
struct SvxTTGlyphMetrics
{
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int32_t iAdvanceWidth = 0, iLeftSideBearing = 0;
    int32_t iAdvanceHeight = 0, iTopSideBearing = 0;
};

// A parsed TrueType font. The file is read whole, its tables parsed into the font's own structures (glyph
// outlines with composite glyphs resolved into their components' points, the (3, 1) character map, metrics,
// format 0 kerning, the (3, 1, 1033) names) and its bytes dropped. Every offset, length and count of the file
// is checked against the bytes that hold it: a damaged table gives empty or zero data, never a read outside
// the file. A parsed font is never changed, so any thread may read it.
class CvxTTFont
{
public:
    // The name IDs the font keeps, in the order of its name slots.
    static constexpr int32_t kNameIDs[] = {0, 1, 4, 2, 3, 5};
    static constexpr int32_t kNameUniqueID = 3;
    // unitsPerEm outside these makes a font unusable.
    static constexpr int32_t kMinUnitsPerEm = 16;
    static constexpr int32_t kMaxUnitsPerEm = 16384;
    // The largest font file read.
    static constexpr int64_t kMaxFileBytes = int64_t(64) << 20;
    // Composite glyphs: how deep components nest, how many component records one glyph may visit, and how
    // many points one glyph may have once resolved.
    static constexpr int32_t kMaxComponentDepth = 8;
    static constexpr int32_t kMaxComponentVisits = 4096;
    static constexpr int32_t kMaxGlyphPoints = 65536;
    // All the points a font may hold: 16 per byte of its file, at most 2^24.
    static constexpr int64_t kPointsPerFileByte = 16;
    static constexpr int64_t kMaxFontPoints = int64_t(1) << 24;

    // The font of a file, from the cache when a font with its unique identifier is there already: the name as
    // given ("\" read as "/"), else "%FontPath%/" + name. With fBareNameOnly (a name that comes from a world
    // read from a remote location) only a name without folder parts is taken, and only inside "%FontPath%".
    // Null when no file opens, the font has no unique identifier, or its unitsPerEm is outside 16 to 16384.
    // Safe on any thread.
    static CvxTTFont* Open(const CvxConstantString& strName, bool fBareNameOnly = false);
    // A font parsed from bytes, outside the cache (the caller deletes it); null as for Open.
    static CvxTTFont* Parse(const unsigned char* pBytes, int64_t cBytes);
    // Deletes every cached font; fonts obtained earlier must not be used afterwards.
    static void ReleaseFontCache();
    // The number of cached fonts.
    static int32_t cCachedFonts();

    CvxTTFont(const CvxTTFont&) = delete;
    CvxTTFont& operator=(const CvxTTFont&) = delete;
    ~CvxTTFont();

    // The glyph of a 16-bit code; 0 without a character map.
    int32_t GlyphIndex(int32_t iCode) const;
    // Appends one polygon per contour of the code's glyph, in em, flattened with r points per curve segment
    // and reversed so that outer contours run counter-clockwise.
    void GlyphOutline(int32_t iCode, CvxDynArray<CvxPolygonGeneral2D>& apolyOut, int32_t r) const;
    // The same for a glyph index; nothing for an index outside the glyph table.
    void GlyphIndexOutline(int32_t iGlyph, CvxDynArray<CvxPolygonGeneral2D>& apolyOut, int32_t r) const;
    // One contour flattened into a polygon (em units, in the font's order), as GlyphOutline does before it
    // reverses the polygon.
    void FlattenContour(const SvxTTContourPoints& contour, CvxPolygonGeneral2D& poly, int32_t r) const;

    // Metrics in em, 0 for a glyph index outside the table.
    float GlyphWidth(int32_t iGlyph) const;
    float GlyphHeight(int32_t iGlyph) const;
    float AdvanceWidth(int32_t iGlyph) const;
    // The font height for a glyph whose advance height is 0 (a font without vertical metrics).
    float AdvanceHeight(int32_t iGlyph) const;
    float FontHeight() const;
    // The first kerning subtable's adjustment of the pair, in em; 0 without one.
    float Kerning(int32_t iLeft, int32_t iRight) const;

    int32_t UnitsPerEm() const noexcept { return m_iUnitsPerEm; }
    int32_t NumGlyphs() const noexcept { return static_cast<int32_t>(m_aGlyphs.size()); }
    // The name of a name ID (0 to 5); empty for other IDs.
    const CvxString& strName(int32_t idName) const;
    const CvxCMap* pCMap() const noexcept { return m_pCMap.get(); }
    int32_t cKernSubtables() const noexcept { return static_cast<int32_t>(m_apKern.size()); }
    const CvxTTKernSubtable* pKernSubtable(int32_t i) const;
    bool HasVerticalMetrics() const noexcept { return m_fVerticalMetrics; }

    // A glyph's metrics (all 0 outside the table), contour count and contours (empty outside).
    SvxTTGlyphMetrics Metrics(int32_t iGlyph) const;
    int32_t cContours(int32_t iGlyph) const;
    SvxTTContourPoints Contour(int32_t iGlyph, int32_t iContour) const;

private:
    struct SvxGlyph
    {
        SvxTTGlyphMetrics metrics;
        int32_t iFirstContour = 0;
        int32_t cContours = 0;
    };
    class CvxParser;

    CvxTTFont() = default;

    int32_t m_iUnitsPerEm = 0;
    int32_t m_yMin = 0;
    int32_t m_yMax = 0;
    bool m_fVerticalMetrics = false;
    CvxString m_astrNames[6];
    std::unique_ptr<CvxCMap> m_pCMap;
    std::vector<std::unique_ptr<CvxTTKernSubtable>> m_apKern;
    std::vector<SvxGlyph> m_aGlyphs;
    // Every contour's end (one past its last point) in m_aPoints, glyph after glyph.
    std::vector<int32_t> m_aiContourEnds;
    std::vector<SvxTTPoint> m_aPoints;
};

} // namespace Quillomere
