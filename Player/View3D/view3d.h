// The player's 3D view: the display list of one window built from the world (nodes per drawn object, each
// with its polygon runs), the shape points turned into view-space vertices, the facets turned into polygon
// records in window coordinates, and the software drawing of the list into the display driver.
#pragma once

#include "Engine/Maths/transform.h"
#include "Engine/enginestate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quillomere
{

// The display list's layout.
inline constexpr uint32_t kNodeHeadLength = 24;
inline constexpr uint16_t kNodeEndMark = 0xFFFF;
inline constexpr uint32_t kFirstListOffset = kNodeHeadLength + 2;
inline constexpr uint32_t kWalkMargin = 5000;
inline constexpr uint32_t kVertexEntries = 2048;
inline constexpr uint32_t kBoxCorners = 8;
namespace NodeField
{
inline constexpr uint32_t kFirstCommand = 2;
inline constexpr uint32_t kObjectNumber = 4;
inline constexpr uint32_t kObject = 6;
inline constexpr uint32_t kNext = 10;
inline constexpr uint32_t kPrevious = 14;
inline constexpr uint32_t kChild = 18;
inline constexpr uint32_t kOrderWord = 22;
} // namespace NodeField
inline constexpr uint16_t kCommandPolygons = 1;
inline constexpr uint16_t kCommandText = 2;
inline constexpr uint16_t kCommandImage = 3;
inline constexpr uint16_t kCommandOrder = 4;
inline constexpr uint16_t kCommandSpecialPolygons = 5;
inline constexpr uint16_t kCommandRects = 6;
inline constexpr uint16_t kCommandSpecialRects = 7;

// Command buffers: 0 the display list (and, in the second half of its area, what the dialogs queue), 1 the
// background layer, 2 the foreground layer.
inline constexpr int32_t kCommandBufferCount = 3;
// A run of like items grows to at most this many bytes.
inline constexpr uint32_t kRunLimit = 65000;
// Room kept free behind the queued commands: a command that would reach into it starts a fresh node.
inline constexpr uint32_t kQueueSlack = 1000;
inline constexpr uint32_t kRectItemLength = 10;
// PolygonItem flags.
inline constexpr uint8_t kItemContinued = 0x08;
inline constexpr uint8_t kItemEllipse = 0x10;
inline constexpr uint8_t kItemBehindChildren = 0x20;
inline constexpr uint16_t kItemSuppressed = 0x8000;
// DisplayInfo capability flags.
inline constexpr uint32_t kDisplayFillsPolygons = 0x01;
inline constexpr uint32_t kDisplayTakesBuffers = 0x04;
inline constexpr uint32_t kDisplayRendersView = 0x10;

struct CommandBuffer
{
    EAddr area = kNullAddr;     // the buffer's allocation
    uint32_t cbCapacity = 0;    // its capacity
    EAddr start = kNullAddr;    // where its node tree starts
    EAddr write = kNullAddr;    // the open node's end mark
    EAddr node = kNullAddr;     // the open node, or none after a hand-over
    EAddr polygons = kNullAddr; // the open node's last polygon run
    EAddr rects = kNullAddr;    // its last rectangle run
    int32_t cbUsed = 0;         // queued since the node was opened, its head included
    int16_t iLastCode = 0;
};

// Object flag and state bits the walk reads.
inline constexpr uint32_t kObjectHidden = 0x80000000u;
inline constexpr uint32_t kObjectNotDrawn = 0x10000000u;
inline constexpr uint32_t kObjectNeverCulled = 0x4000000u;
inline constexpr uint32_t kDetailNotDrawn = 0x2000000u;
inline constexpr uint32_t kEngineFlagShowHidden = 0x1000000u;
inline constexpr uint32_t kEngineFlagDrawZeroColour = 0x40000u;
inline constexpr uint32_t kEngineFlagLights = 0x200u;
// Facet flags (the shape's flag chunk, copied into the polygon records).
inline constexpr uint8_t kFacetAttach = 0x01;
inline constexpr uint8_t kFacetDoubleSided = 0x02;
inline constexpr uint8_t kFacetLitLikePrevious = 0x04;
inline constexpr uint8_t kFacetKeepZero = 0x08;
inline constexpr uint8_t kFacetHidden = 0x10;
inline constexpr uint8_t kFacetTurnsOrientation = 0x20;
inline constexpr uint8_t kFacetInherits = 0x40;
// A depth-sorted group takes at most this many facets; the rest are drawn unsorted.
inline constexpr int32_t kGroupLimit = 2500;

// World coordinates are 32-bit and wrap as the engine's own arithmetic does.
inline int32_t WrapWorld(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// The largest distance sum that the range reduction lets through unhalved.
inline constexpr int64_t kRangeLimit = 0x4900;

// The view pipeline of one engine: its walk state, vertex arrays and the software filler.
class ViewPipeline
{
public:
    explicit ViewPipeline(EngineState& state);

    // Builds the current window's display list from the world root (object 0's head).
    void BuildView(EAddr root);
    // Puts each node of list 2 into the smallest box of list 1 that holds it, or beside every box it
    // overlaps (copies after the first), else at the end of the walk.
    void MergeIntoBoxTree(EAddr list1, EAddr list2);
    // Draws the display list of the last build into the display driver.
    void DrawView();
    // A view drawn inside another (a dialog's object view) between the frame's view building and its
    // drawing: Begin points view building at a display list of its own, seen from the given object (not a
    // viewpoint number), and End gives the window's own list, its write position and the command buffers
    // back, so that the frame still draws its own view. False when the nested list cannot be had; a Begin
    // inside a Begin is refused.
    bool BeginNestedView(uint16_t uViewpointObject);
    void EndNestedView();

    // The display list: its start and the write position the last build reached.
    EAddr ListStart() const { return m_state.views.displayList; }
    EAddr WritePosition() const { return m_write; }
    int32_t PolygonTotal() const { return m_cPolygons; }
    // The lights collected for the last build: entries of kLightEntry bytes.
    static constexpr uint32_t kLightEntry = 47;
    static constexpr uint32_t kLightLimit = 10;
    const uint8_t* LightTable() const { return m_abLights.data(); }
    uint32_t LightCount() const { return m_cLights; }
    // Appends the lights of the objects from the given one on (its own, its children's, then its next
    // siblings'), up to the table's ten.
    void CollectLights(EAddr first);
    // The lit shade of base colour b for the facet through the vertices (lights.cpp).
    uint8_t FacetLight(const uint16_t* pIdx, uint32_t n, uint8_t b, bool bReuse = false);
    // Bakes the lights into the colour tables of every object with a reflectance record (or every object
    // with a colour table, when forced), lit in its own coordinates.
    void RelightWorld(EAddr root, bool bForce);
    // Relights the world at the start of the next BuildView (for callers that run before the shapes and the
    // palette are in place).
    void RequestRelight(bool bForce)
    {
        m_bRelightPending = true;
        m_bRelightForce = m_bRelightForce || bForce;
    }
    // Palette indices of the editing aids: 3 object boxes, 8 collision cubes, 9 bounds boxes, 27 the link
    // target, 28 hidden objects.
    std::array<uint8_t, 32> aEditColours{};
    // The link target's object number (-1 none), boxed in RunMode 0x20 under EngineFlags 0x800000.
    int32_t iLinkTarget = -1;
    // The extent (x, y, width, height) a text command's text takes, given the command's x and y; the
    // memory display's 6 x 8 cells unless a driver says otherwise.
    std::function<std::array<int32_t, 4>(int32_t x, int32_t y, const std::string& strText)> textExtent;
    // Window-filling polygons the display driver may skip scan conversion for, counted over the pipeline's
    // life.
    int32_t SuppressionCounter() const { return m_cSuppressed; }
    const TransformedVertex* Vertices() const { return m_aVertices.data(); }
    const Matrix3& ViewMatrix() const { return m_view; }
    // The camera's world position of the last build.
    const Point3& Eye() const { return m_eye; }

    // One object's box corners into vertices 0..7 and their outcode summary; then the shape's points from
    // vertex 8 on and the summary of corners and points. Both expect the running position set (BuildView
    // or SetWalkPosition).
    uint16_t TransformBoxCorners(EAddr object);
    uint16_t TransformShapePoints(EAddr pointList);
    // The corners of a box of the given size at the running position, as TransformBoxCorners.
    uint16_t TransformBoxSize(const Point3& size);
    // For tests of the point kinds: the object being drawn, the eye and the running position.
    void SetWalkPosition(EAddr object, const Point3& eye, const Point3& position);

    // Fills a polygon of window vertices now through the span list, in palette colour c; n above 63 is cut.
    // A continued fill (kItemContinued) leaves its spans in the list for the next fill to hand over.
    void FillPolygon(const int16_t* pxy, int32_t n, uint8_t colour, uint8_t flags = 0, uint8_t shade = 0xFF);
    // Fills the ellipse of centre (cx, cy), half-axis end (ux, uy) and axis ratio w (0x7FFF a circle).
    void FillEllipse(int32_t cx, int32_t cy, int32_t ux, int32_t uy, int32_t w, uint8_t colour,
                     uint8_t flags = 0, uint8_t shade = 0xFF);
    // Draws one PolygonItem (an engine address inside a run or a scratch item) now.
    void DrawPolygonItem(EAddr item);
    // Queues one command or run item of cb bytes into buffer b; with bFlush the buffer is executed after.
    // No data or a length of 0 only flushes.
    void QueueDrawCommand(int16_t code, const uint8_t* pbData, int32_t cb, bool bFlush, int32_t b);
    // Executes the node list that starts at node.
    void ExecuteDrawList(EAddr node);
    const CommandBuffer& Buffer(int32_t b) const { return m_aBuffers[static_cast<size_t>(b)]; }
    void SetBufferStart(int32_t b, EAddr start) { m_aBuffers[static_cast<size_t>(b)].start = start; }
    // Sets every buffer's write position back to its allocation's start, with no open node.
    void ResetCommandBuffers();
    // Queues a rectangle item of run code 6 or 7 into buffer 0, clamped to the display; colour 0 queues
    // nothing.
    void FillRectClipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour, uint8_t code);
    // Fills the whole display with palette entry 1.
    void ClearDisplays();
    // A text through the display driver now, or queued into buffer 0. The text is an engine address; it is
    // read only as far as its block holds it and stops at its NUL or at cMax bytes (-1: no limit).
    void DrawString(int32_t x, int32_t y, uint8_t colour, uint8_t colour2, int16_t font, int16_t cMax,
                    int16_t layout, uint8_t flags, EAddr text);
    void QueueString(int32_t x, int32_t y, uint8_t colour, uint8_t colour2, int16_t font, int16_t cMax,
                     int16_t layout, uint8_t flags, EAddr text);
    // The foreground items of the current window into buffer 2: cross-hair, axes and frame.
    void DrawItems();
    // The counter that suppression-marked polygon items lower; no polygon is drawn while it is above 0.
    void SetSuppressionCounter(int16_t i) { m_iSuppression = i; }
    // The root of the sorted display list that DrawView executes (the build's own root until set).
    void SetListRoot(EAddr root) { m_listRoot = root; }
    // The object whose polygon the last drawing put on top at the window point (pick.cpp): the list is
    // walked in drawing order and the last item that holds the point wins. -1 when none does.
    int16_t PickObject(int16_t x, int16_t y);
    // Fills the rectangle with corners (x1, y1) and (x2, y2), in either order; colour 0 draws nothing.
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);

    // The window's instruments whose value or style changed, and every gauge.
    void DrawWindowOverlays();
    // Instruments: a bar of kind 5 to 8 and a dial, with v in thousandths or degrees and the style bytes.
    void DrawBar(uint16_t kind, int32_t x, int32_t y, int32_t w, int32_t h, int32_t v, uint32_t style);
    void DrawDial(int32_t x, int32_t y, int32_t w, int32_t h, int32_t v, uint32_t style);
    // A number of kind 0 to 2 (decimal, hexadecimal, binary) in a field of w digits, and a program's text.
    void DrawNumberItem(uint16_t kind, int32_t x, int32_t y, int32_t w, int32_t v, uint32_t style,
                        uint8_t flags);
    void DrawTextItem(int32_t x, int32_t y, EAddr text, uint32_t style, uint8_t flags);
    // A picture instrument going from image iOld to iNew, placed at the item's position.
    void DrawBitmapItem(uint8_t* pbItem, int32_t iOld, int32_t iNew, uint32_t style);
    // The bytes of a text up to and including its NUL when its block holds one, else 0.
    uint32_t TextExtent(EAddr text) const;
    // A line through the display driver's line slot.
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour, int32_t depth = 0);
    // The 134 x 10 logo at the window's bottom left, when the product of its projection scales exceeds
    // 15000.
    void DrawLogo();

    // The window background by the background mode: 0 sky and ground bands, 2 the plain colour, 4 the
    // window's backdrop picture.
    void DrawBackground();
    void DrawBackdrop();
    // The banner text at the top right, in the palette's darkest and then brightest grey, with the logo
    // when the logo option is set.
    void DrawBanner();
    // Appends to the polygon of n vertices the clip rectangle's corners that its outline passes when it runs
    // along the border from (x1, y1) to (x2, y2); the new vertex count.
    static constexpr int32_t kBandVertices = 16;
    int32_t AddClipCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t* pxy, int32_t n);

private:
    struct ShapeRefs
    {
        EAddr points = kNullAddr;
        uint32_t cbPoints = 0;
        EAddr polygons = kNullAddr;
        uint32_t cbPolygons = 0;
        int32_t cPoints = 0;
    };

    void LoadWindow();
    // The eye, the camera angles and the view matrix of the current window.
    void SetupCamera();
    void HandOverWholeView(EAddr root);
    // The parallel view's rules for a vertex after the view matrix: z to plus or minus the reduced depth,
    // x and y shifted (bShift).
    void ParallelRules(TransformedVertex& v, bool bShift) const;
    void DrawGaugeFrame(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);
    int16_t WalkObjects(EAddr first, int iHidden);
    EAddr SelectDetailLevel(EAddr object);
    const uint8_t* DetailRecord(uint16_t uNumber) const;
    bool SelectShape(EAddr object, ShapeRefs& shape);
    void TransformEyeRelative(TransformedVertex& v, int32_t x, int32_t y, int32_t z, bool bParallel = true);
    // The detail distance scaled by the detail bias: 4/5 per positive step, 5/4 per negative one.
    int64_t ApplyDetailBias(int64_t d) const;
    void FinishVertex(TransformedVertex& v);
    void ProjectFacets(const ShapeRefs& shape, EAddr object);
    // Clipping against the view pyramid, for objects with a vertex outside it (clip.cpp).
    struct ClipPoint
    {
        int16_t x = 0, y = 0;
        int32_t depth = 0;
    };
    struct ClippedEdge
    {
        int16_t x1 = 0, y1 = -1, x2 = 0, y2 = -1;
        int32_t w1 = 0, w2 = 0;
        bool bVisible = false;
        bool bClipped1 = false, bClipped2 = false;
    };
    void ClipFacet(const uint16_t* pIdx, uint32_t n, uint16_t uColour, uint8_t uFlags, uint8_t uShade,
                   bool bFromBehind);
    bool ClipProjectEdge(uint32_t a, uint32_t b, ClippedEdge& out) const;
    const ClippedEdge& CachedEdge(uint32_t a, uint32_t b, bool& bSwapped);
    void AddScreenCorners(int16_t x, int16_t y);
    int32_t WindowSide(int32_t x, int32_t y) const;
    int32_t CornerDepth(uint32_t k);
    bool AxisOutsideFacet(const uint16_t* pIdx, uint32_t n, bool bFromBehind) const;
    void ClearEdgeCache();
    // Labels and editing boxes (labels.cpp): the label's commands are made while the node's first run is
    // known and appended after it.
    void EmitLabelAndBoxes(EAddr object, EAddr node, bool bNormal, int iHidden);
    void PrepareLabel(EAddr object);
    void AppendLabel();
    void EmitEditorBoxes(EAddr object, int iHidden);
    // A box drawn in its object's frame, with the object's own rotation left out, or with none.
    enum class BoxFrame
    {
        Inside,
        Outside,
        None
    };
    void EmitShapeBox(const int64_t (&lo)[3], const int64_t (&size)[3], uint32_t uColour, BoxFrame frame);
    // Lights: one record into the table, the object walk of the relighting, and the facet's shade.
    void AddLight(uint16_t uOwner, const uint8_t* pbRecord);
    void RelightObjects(EAddr first, bool bForce, int32_t depth);
    Point3 OwnerToWorld(uint16_t uOwner, const Point3& p) const;
    bool ColourIsPlain(uint8_t uShade) const;
    bool WriteRecord(uint16_t uColour, uint8_t uFlags, uint8_t uShade, uint16_t uCount, const ClipPoint* p,
                     uint32_t n);
    bool ChooseColourTable(EAddr object, int32_t iShape);
    // The first (or last) chunk of the type in the shape's chunk chain, or null.
    EAddr ShapeChunk(int32_t iShape, int16_t type, bool bLast) const;
    // The object's texture list and remap table, while the detail setting is below 4.
    void ChooseTextures(EAddr object, int32_t iShape);
    // Writes the texture record of a facet of colour number c before its polygon record; false when the
    // facet has no texture.
    bool EmitTextureRecord(uint16_t c, uint8_t flags, uint8_t shade, const uint16_t* aIdx, uint32_t n);
    // The object's order record (its entry count) and the marking of the values whose colour is hidden.
    uint32_t LoadOrderRecord(uint16_t uNumber);
    void MarkHiddenColour(uint16_t uColour);
    void LoadReflectance(uint16_t uNumber);
    // Ends the current node after a marked facet of a sorted group and goes on in a copy of it.
    bool SplitNode(uint8_t uColour);
    struct GroupEntry
    {
        int32_t prev = -1, next = -1;
        int32_t key = 0;
        uint16_t mark = 0;
        uint32_t off = 0; // the facet's offset in the polygon list
        uint8_t flags = 0, base = 0, shade = 0;
        bool bBehind = false;
    };
    std::vector<GroupEntry> m_group;
    void ProjectVertex(uint32_t i, int16_t& x, int16_t& y);
    bool FacetFaces(const uint16_t* pIdx) const;
    uint8_t* Room(uint32_t cb);
    void ExecuteNodes(EAddr node, int depth);
    // One polygon item whose bytes (pb, its whole extent) were checked.
    void DrawItem(EAddr item, const uint8_t* pb);
    // Paints rows first..last of a filled polygon (each up to two runs of crossings) with the texture
    // record's image.
    void PaintTexturedRows(EAddr texture, int32_t first, int32_t last,
                           const std::vector<std::array<int16_t, 4>>& rows);
    void ExecuteCommands(EAddr node, const uint8_t* pbNode, int depth);
    // The rectangle, text and image commands of a node.
    void ExecuteOther(EAddr at, const uint8_t* pbC, uint16_t code, uint16_t cb);
    void ExecuteBuffer(int32_t b, EAddr start, EAddr end);
    void HandOverBuffer(int32_t b);
    uint8_t* BufferRoom(CommandBuffer& buffer, uint32_t cb);
    void OpenBufferNode(CommandBuffer& buffer);
    void DriverState(int16_t kind);
    // The axes as line items into buffer 2.
    void QueueAxes();
    // A polygon of up to four vertices through the driver's own polygon fill.
    void DriverPolygon(const int16_t* pxy, int32_t n, uint8_t colour);
    // Orders the corners and clamps them to the display; false when the rectangle lies wholly outside.
    bool ClampRect(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;
    void FillTextRecord(uint8_t* pb, int32_t x, int32_t y, uint8_t colour, uint8_t colour2, int16_t font,
                        int16_t cMax, int16_t layout, uint8_t flags, EAddr text) const;
    uint32_t DisplayFlags() const;
    uint32_t VertexSize() const;
    void AddCrossing(int32_t x, int32_t y);
    // The span list's row range so far: empty, or what a continued fill left.
    void SpanRange(int32_t& ymin, int32_t& ymax) const;
    void HandOver(int32_t ymin, int32_t ymax, uint8_t colour, uint8_t shade = 0xFF, bool bContinued = false);
    Point3 ObjectWorldPosition(EAddr object) const;
    const uint8_t* Head(EAddr object) const;

    // One rotated object enclosing the one being walked: its pivot relative to the eye (reduced), its turn.
    struct RotationFrame
    {
        int16_t px = 0, py = 0, pz = 0;
        RightAngleCode code = kGeneralMatrix;
        Matrix3 m;
    };
    bool PushRotationFrame(EAddr object);

    EngineState& m_state;
    std::vector<RotationFrame> m_frames;
    // The window's projection.
    int32_t m_sx = 0, m_sy = 0, m_cx = 0, m_cy = 0, m_zoom = 0x4000;
    int32_t m_iViewScaleX = 16384, m_iViewScaleY = 16384;
    int32_t m_clipLeft = 0, m_clipRight = 0, m_clipTop = 0, m_clipBottom = 0;
    Matrix3 m_view = kIdentityMatrix;
    Point3 m_eye;
    int16_t m_angles[3] = {}; // the camera's angles: minus the viewpoint's world angles
    Point3 m_position;
    int16_t m_shift = 0;
    int32_t m_parallelDepth = 0, m_parallelShift = 0;
    EAddr m_write = kNullAddr;
    EAddr m_limit = kNullAddr; // the end of the display-list buffer
    bool m_bFull = false;
    int32_t m_cPolygons = 0;
    EAddr m_current = kNullAddr; // the node being written
    EAddr m_run = kNullAddr;     // its polygon run
    uint16_t m_cRunRecords = 0;
    // The object being walked and its box.
    EAddr m_object = kNullAddr;
    Point3 m_size;
    TransformedVertex m_boxOrigin;
    Matrix3 m_boxMatrix;
    // The colour table of the object being drawn (signed entries), and its length.
    const uint8_t* m_pColours = nullptr;
    uint32_t m_cColours = 0;
    std::array<TransformedVertex, kVertexEntries> m_aVertices{};
    std::array<uint8_t, kVertexEntries> m_aOutcodes{};
    std::array<Point3, kVertexEntries> m_aObjectPoints{};
    std::array<int16_t, 2 * kVertexEntries> m_aScreen{};
    uint32_t m_cVertices = 0; // vertices written for the object being drawn
    uint16_t m_uSummary = 0;
    const uint8_t* m_pOrder = nullptr; // the order record's entries
    uint32_t m_cOrder = 0;
    EAddr m_orderCommand = kNullAddr; // the values of the node's draw-order command  // the outcode summary
                                      // of the object's vertices (OR byte high, AND byte low)
    // The clipping path's state: the edge cache (keyed by vertex pair, one generation per object), the
    // border walk of the facet being clipped and its output points.
    struct EdgeSlot
    {
        uint32_t uKey = 0;
        uint32_t uGeneration = 0;
        ClippedEdge edge;
    };
    std::vector<EdgeSlot> m_edgeCache;
    uint32_t m_uEdgeGeneration = 0;
    uint32_t m_cEdges = 0;
    std::vector<ClipPoint> m_clipped;
    int32_t m_iSide = -1, m_iFirstSide = -1;
    bool m_bFirstBorder = false;
    ClipPoint m_firstBorder;
    const uint16_t* m_pCornerFacet = nullptr;
    bool m_bCornerPlane = false;
    int64_t m_cornerN[3] = {}, m_cornerD = 0;
    int32_t m_iCornerFallback = 0;
    int32_t m_iFlag8State = 0;
    int32_t m_cSuppressed = 0;
    bool m_bRelightPending = false, m_bRelightForce = false;
    bool m_bNodeContent = false;    // the node carries label commands
    bool m_bBoxDrawing = false;     // a box is drawn outside its object's frame
    bool m_bBoxesDrawn = false;     // RunMode 0x30 draws the boxes of the first object of a frame only
    std::vector<uint8_t> m_abLabel; // the label's sprite and text commands, until the run is closed
    uint32_t m_cbLabel = 0;
    std::array<uint8_t, 10 * 47> m_abLights{};
    uint32_t m_cLights = 0;
    double m_lightCache = -1; // the last light level, reused by facets lit like the one before
    double m_lastNormal[3] = {};
    double m_lastNormalLength = 0;
    bool m_bLastNormal = false;
    // The reflectance record of the object being drawn (unsigned base colours), and its length.
    const uint8_t* m_pReflectance = nullptr;
    uint32_t m_cReflectance = 0;
    EAddr m_lineRecord = kNullAddr;
    // Fixed scratch records handed to the driver: a line, a text, a state, a buffer and an item.
    EAddr m_scratch = kNullAddr;
    // The software fill's textures: the record met before the next polygon, the one the fill in progress
    // paints, and the image entry with the row it paints.
    EAddr m_pendingTexture = kNullAddr;
    EAddr m_fillTexture = kNullAddr;
    EAddr m_textureRow = kNullAddr;
    std::array<CommandBuffer, kCommandBufferCount> m_aBuffers{};
    int16_t m_iSuppression = 0;
    EAddr m_listRoot = kNullAddr;
    bool m_bExecuting = false;
    uint32_t m_cNodesLeft = 0;
    // While a pick walks the list: the point, and the object last found there (-1 none).
    struct PickState
    {
        int16_t x = 0, y = 0;
        int16_t iObject = -1;
    };
    PickState* m_pPick = nullptr;
    // Whether a polygon item (its whole extent checked) covers the pick's point.
    bool ItemHolds(const uint8_t* pb) const;
    EAddr m_backdropRecord = kNullAddr;
    EAddr m_wholeView = kNullAddr;
    // The nested view's display list (twice the configured size, as the window's), and what its build
    // borrowed of the window's.
    struct SavedBuild
    {
        EAddr list = kNullAddr;
        EAddr listRoot = kNullAddr;
        EAddr write = kNullAddr;
        int32_t cPolygons = 0;
        Point3 eye;
        std::array<CommandBuffer, kCommandBufferCount> buffers{};
    };
    EAddr m_nestedList = kNullAddr;
    uint32_t m_cbNestedList = 0;
    bool m_bNested = false;
    SavedBuild m_saved;
    int32_t m_iViewpointOverride = -1;
    // The texture list of the object being drawn (26-byte entries) and its remap table (i16 entries).
    const uint8_t* m_pTextures = nullptr;
    uint32_t m_cTextures = 0;
    const uint8_t* m_pRemap = nullptr;
    uint32_t m_cRemap = 0;
    int32_t m_iDetailSetting = 0;
    int16_t m_iLastBackdrop = -1;
    EAddr m_bannerText = kNullAddr;
    EAddr m_numberText = kNullAddr;
    uint32_t m_uDisplayFlags = 0;
};

// The display list as text: one line per node (depth by indentation) and per command and record.
std::string DumpDisplayList(const EngineState& state, EAddr start);

} // namespace Quillomere
