// The system command table's handlers.
#include "Engine/systemcommands.h"

#include "Engine/Maths/angles.h"
#include "Engine/Maths/matrix3.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/configrecords.h"
#include "Engine/frame.h"
#include "Engine/headlessengine.h"
#include "Engine/motion.h"
#include "Engine/shellservices.h"
#include "Engine/tables.h"
#include "Engine/world.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Quillomere
{

// Takes errno as a failed call left it. A value that is none of the three tested, 0 included,
// becomes kFileErrorOther, so a call that succeeded must not be passed through here.
int16_t FileErrorFromErrno(int iErrno)
{
    if (iErrno == ENOENT)
        return kFileErrorNotFound;
    if (iErrno == EACCES || iErrno == EPERM)
        return kFileErrorAccess;
    return kFileErrorOther;
}

namespace
{
// The driven object's head (ObjectRecord) fields the commands change.
constexpr uint32_t kMovingState = 0x600000;
// The motion sub-record's turn rates (i16 about x, y, z).
constexpr uint32_t kTurnRates = 128;

// r(p): a product scaled by 2^14, rounded; p is formed at full width so that no step overflows.
int32_t Round14(int64_t p)
{
    // Adding half of 2^14 before the arithmetic shift rounds to the nearest whole number, with
    // halves going up: 24576 (1.5) gives 2, and -24576 (-1.5) gives -1.
    return static_cast<int32_t>((p + 8192) >> 14);
}

// A sub-record's bytes when its chunk is at least cb long, else null.
uint8_t* SubRecordBytes(EngineState& state, int32_t uObject, int32_t k, uint32_t cb)
{
    if (uObject < 0)
        return nullptr;
    const EAddr addr = state.SubRecord(static_cast<uint32_t>(uObject), k);
    // The chunk's length is the u16 at offset 2 of its 4-byte head, so only the head is mapped
    // first. The full span is asked for once that length is known to cover cb; callers may then
    // use offsets below cb without further tests.
    uint8_t* pb = addr ? state.arena.Span(addr, 4) : nullptr;
    if (!pb || LoadU16(pb + 2) < cb)
        return nullptr;
    return state.arena.Span(addr, cb);
}

void AddI32(uint8_t* pb, int32_t d)
{
    // The sum is formed unsigned because signed overflow is undefined; 0x7FFFFFFF plus 1 wraps to
    // the most negative value.
    StoreI32(pb, static_cast<int32_t>(static_cast<uint32_t>(LoadI32(pb)) + static_cast<uint32_t>(d)));
}
void AddU16(uint8_t* pb, int32_t d)
{
    // Only the low 16 bits are kept, which is what lets angles run round the circle: 0xFFF0 plus
    // 0x20 gives 0x0010.
    StoreU16(pb, static_cast<uint16_t>(LoadU16(pb) + d));
}

// A 32-bit eye coordinate plus a wider term, wrapping as the engine's registers do.
int32_t Wrap(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// v >> n for n >= 0, v << -n otherwise (a shift of the orbit's scale past 14 bits).
int64_t ShiftRight(int64_t v, int32_t n)
{
    // A shift by the full width of the type is undefined, so large counts are answered directly
    // with what the sign bit would fill in: -1 for a negative value, otherwise 0.
    if (n >= 0)
        return n >= 63 ? (v < 0 ? -1 : 0) : v >> n;
    return -n >= 32 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(v) << -n);
}

// The truncated square root of a non-negative 128-bit value.
uint64_t SquareRoot(unsigned __int128 n)
{
    // hi is doubled until its square exceeds n, then the gap is bisected until lo and hi are
    // neighbours; lo is then the root without its fraction. For n = 10 the search ends with lo = 3
    // and hi = 4.
    uint64_t lo = 0, hi = UINT64_C(0xFFFFFFFF) + 1;
    while (static_cast<unsigned __int128>(hi) * hi <= n)
        hi <<= 1;
    // Invariant: lo^2 <= n < hi^2.
    while (hi - lo > 1)
    {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (static_cast<unsigned __int128>(mid) * mid <= n)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Halves a distance until it is at most 32000; the halvings become its shift.
void Renormalise(int64_t d, int32_t& distance, int32_t& shift)
{
    // The pair stands for distance << shift, less the low bits the halvings drop. 200000 becomes
    // 25000 with shift 3, and 32000 stays as it is with shift 0. Zero and negative distances pass
    // through with shift 0, so callers that need a positive distance test for it themselves.
    int32_t c = 0;
    while (d > 32000)
    {
        d >>= 1;
        ++c;
    }
    distance = static_cast<int32_t>(d);
    shift = c;
}
int32_t Halvings(int64_t d)
{
    // Works on locals, so AxisMove can learn the shift a new distance would need before it
    // overwrites the preset.
    int32_t distance = 0, shift = 0;
    Renormalise(d, distance, shift);
    return shift;
}

// The point of an object's coordinates in world coordinates, with the sums of the angles applied; without
// the maths library the positions of the object and its ancestors are added up.
void ToWorld(EngineState& state, uint16_t uObject, int32_t flags, std::array<int32_t, 3>& p,
             std::array<int16_t, 3>& angles)
{
    // The angles are cleared first because the fallback below only adds positions; without the
    // maths library the caller gets zero angles and an unrotated point.
    angles = {};
    if (state.maths.objectToWorld)
    {
        state.maths.objectToWorld(p[0], p[1], p[2], uObject, flags, angles[0], angles[1], angles[2]);
        return;
    }
    EAddr head = state.ObjectHead(uObject);
    // The walk starts with the object's own position and follows parent addresses, not object
    // numbers, until a null one. The depth limit ends it even if the parents form a ring.
    for (uint32_t depth = 0; head && depth < kMaxTreeDepth; ++depth)
    {
        const uint8_t* pb = state.arena.Span(head, ObjectHead::kMinLength);
        if (!pb)
            break;
        for (int i = 0; i < 3; ++i)
            p[size_t(i)] = Wrap(int64_t{p[size_t(i)]} + LoadI32(pb + ObjectHead::kPosition + 4 * i));
        head = LoadU32(pb + ObjectHead::kParent);
    }
}

// The angles a, b, c whose MatFromAngles is m: its transpose is MatFromAnglesInv of the negated angles.
AngleTriple AnglesOfViewMatrix(const Matrix3& m)
{
    Matrix3 t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.m[3 * r + c] = m(c, r);
    const AngleTriple inv = AnglesFromMatrix(t);
    return {static_cast<BinaryAngle>(-inv.a), static_cast<BinaryAngle>(-inv.b),
            static_cast<BinaryAngle>(-inv.c)};
}

// One line of the statistics file: a word in hex and its count.
constexpr uint32_t kStatisticsLine = 32;
} // namespace

SystemCommands::SystemCommands(EngineState& state, EngineCommands& commands)
    : m_state(state), m_commands(commands)
{
    // The handlers installed here capture this object's address, so it has to stay in place for as
    // long as the command table can dispatch to them.
    Install();
}

// The edit runs once for each record that can be reached: twice, once or not at all. It must
// therefore work only from the bytes it is handed and have no other effect. A relative edit, such
// as adding a step, is applied to each record's own value, so two records that differ keep their
// difference.
template <typename Edit>
void SystemCommands::EditWindow(Edit edit)
{
    // The layout's record keeps the change; the working copy shows it in this frame already.
    const int16_t iWindow = m_state.views.iCurrentWindow;
    // The sign is tested before the cast to an unsigned index; a negative current window leaves
    // only the working copy to edit.
    if (iWindow >= 0 && static_cast<size_t>(iWindow) < kWindowCount)
        if (uint8_t* pb = m_state.arena.Span(m_state.views.aWindows[size_t(iWindow)], kWindowHeadLength))
            edit(pb);
    if (uint8_t* pb = m_state.arena.Span(m_state.cells.window, kWindowHeadLength))
        edit(pb);
}

int16_t SystemCommands::Viewpoint() const
{
    // The number comes from the working copy, so a selection made earlier in the same frame is
    // already seen. Without a window the answer is -1.
    const uint8_t* pb = m_state.arena.Span(m_state.cells.window, kWindowHeadLength);
    return pb ? LoadI16(pb + WindowField::kViewpoint) : -1;
}

void SystemCommands::SelectViewpoint(int32_t n)
{
    EditWindow([n](uint8_t* pb) { StoreI16(pb + WindowField::kViewpoint, static_cast<int16_t>(n)); });
    // Two marks force different amounts of work in Orbit. The flag makes it derive azimuth,
    // elevation and distance again from the eye, while a distance of -1 alone makes it measure
    // only the distance and keep its angles. A new viewpoint invalidates all three.
    m_bRecompute = true;
    m_orbitDistance = -1;
}

bool SystemCommands::Local() const
{
    // Handlers that change this machine's view test this, so that a command run while another user
    // is current leaves the view alone.
    return m_state.input.iCurrentUser == m_state.input.iUserNumber;
}

bool SystemCommands::RunModeIs(uint8_t a, uint8_t b) const
{
    return m_state.views.uRunMode == a || m_state.views.uRunMode == b;
}

int32_t SystemCommands::ReferenceObject() const
{
    const int16_t vp = Viewpoint();
    // The detached view's eye is in the world's coordinates: object 0's.
    const int32_t listed = vp == kDetachedViewpoint ? 0 : ViewpointObject(m_state, vp);
    // When ViewpointObject gives a negative number, the viewpoint number itself is taken as the
    // object number: viewpoint 12 then refers to object 12, provided that object has a head. The
    // result is -1 otherwise.
    const int32_t i = listed >= 0 ? listed : vp;
    return i >= 0 && m_state.ObjectHead(static_cast<uint32_t>(i)) ? i : -1;
}

SavedView SystemCommands::CurrentView() const
{
    SavedView v;
    if (const uint8_t* pb = m_state.arena.Span(m_state.cells.window, kWindowHeadLength))
        for (size_t i = 0; i < 3; ++i)
        {
            // Eye and angles are read from the working copy, the record that shows the changes of
            // this frame.
            v.eye[i] = LoadI32(pb + WindowField::kPositionOffsets + 4 * i);
            v.angles[i] = LoadU16(pb + WindowField::kAngleOffsets + 2 * i);
        }
    return v;
}

void SystemCommands::SetCurrentView(const SavedView& v)
{
    // Writing through EditWindow puts the same eye and angles into the stored record and the
    // working copy, so they agree afterwards even if they differed before.
    EditWindow(
        [&](uint8_t* pb)
        {
            for (size_t i = 0; i < 3; ++i)
            {
                StoreI32(pb + WindowField::kPositionOffsets + 4 * i, v.eye[i]);
                StoreU16(pb + WindowField::kAngleOffsets + 2 * i, v.angles[i]);
            }
        });
}

void SystemCommands::SetPreset(int32_t iAxis, int32_t distance, int32_t shift)
{
    m_presetAxis = iAxis;
    m_presetDistance = distance;
    m_presetShift = shift;
}

int32_t SystemCommands::DrivenObject() const
{
    // The detached view has its driven object in a member, noted by DetachView when the view was
    // detached. The head is looked up again on each call, because the object may have gone since
    // then.
    if (Viewpoint() == kDetachedViewpoint)
        return m_detachedDriven >= 0 && m_state.ObjectHead(static_cast<uint32_t>(m_detachedDriven))
                   ? m_detachedDriven
                   : -1;
    uint32_t cb = 0;
    const EAddr entry = ViewpointEntry(m_state, Viewpoint(), cb);
    // The object number is the i16 at offset 4, so the entry needs at least six bytes.
    if (!entry || cb < 6)
        return -1;
    const int16_t i = LoadI16(m_state.arena.Host(entry) + 4);
    return i >= 0 && m_state.ObjectHead(static_cast<uint32_t>(i)) ? i : -1;
}

int32_t SystemCommands::Step() const
{
    const int16_t v = m_commands.CurrentValue();
    // A command value of 0 means that none was given and selects the current movement step; a
    // command therefore cannot ask for a step of zero.
    return v != 0 ? v : MovementStep();
}

int16_t SystemCommands::TurnValue() const
{
    const int16_t v = m_commands.CurrentValue();
    return v != 0 ? v : TurnStep();
}

bool SystemCommands::RateLimited(uint32_t iFamily, uint32_t ms, bool bActsAtLimit)
{
    const uint32_t now = m_state.pClock ? m_state.pClock->Milliseconds() : 0;
    // The unsigned difference stays right when the millisecond counter wraps: a last run at
    // 0xFFFFFFF0 and a time of 0x10 are 32 ms apart.
    const uint32_t elapsed = now - m_aLastRun[iFamily];
    // The two forms differ only when exactly ms have passed: with ms = 250 and 250 elapsed,
    // bActsAtLimit lets the command run and the other form still refuses it. The first command of
    // a family has no earlier run to compare with and passes. Commands that give the same family
    // number share one limit.
    if (m_aHasRun[iFamily] && (bActsAtLimit ? elapsed < ms : elapsed <= ms))
        return true;
    // The time is noted only for a run that is let through. Refused presses do not extend the
    // wait, so a held key repeats at the interval instead of being put off for ever.
    m_aHasRun[iFamily] = true;
    m_aLastRun[iFamily] = now;
    return false;
}

void SystemCommands::TurnDriven(int16_t code)
{
    const int32_t iObject = DrivenObject();
    if (iObject < 0)
        return;
    // Half of k picks the axis and k itself the sign. Code 4 gives k = 3, hence axis entry 1
    // (offset 0, about x) and sign +1; with a turn value of 50, +50 is stored.
    const int32_t k = code - 1;
    // Codes 1/2 turn about y, 3/4 about x, 5/6 about z; the sign of each pair as the table gives it.
    static constexpr uint32_t kRate[3] = {2, 0, 4};
    static constexpr int32_t kSign[6] = {1, -1, -1, 1, -1, 1};
    const int32_t d = kSign[k] * TurnValue();
    uint8_t* pbHead = SubRecordBytes(m_state, iObject, kSubHead, ObjectHead::kState + 4);
    uint8_t* pbMotion = SubRecordBytes(m_state, iObject, kSubMotion, kTurnRates + 6);
    // An object with a motion record whose type is not negative gets a turn rate, which replaces
    // the old one rather than adding to it. Other objects have their placement angle turned at
    // once by the code below.
    if (pbMotion && LoadI32(pbMotion + MotionField::kType) >= 0)
    {
        StoreI16(pbMotion + kTurnRates + kRate[k / 2], static_cast<int16_t>(d));
        if (pbHead)
            StoreI32(pbHead + ObjectHead::kState,
                     static_cast<int32_t>(LoadI32(pbHead + ObjectHead::kState) | kMovingState));
        return;
    }
    uint8_t* pbPlacement = SubRecordBytes(m_state, iObject, kSubPlacement, 10);
    // An object without a placement of its own is turned through the one of the object its motion
    // record is coupled to. A negative coupling is refused by SubRecordBytes, and the command then
    // does nothing.
    if (!pbPlacement)
        if (uint8_t* pbOwnMotion = SubRecordBytes(m_state, iObject, kSubMotion, MotionField::kCoupled + 2))
            pbPlacement =
                SubRecordBytes(m_state, LoadI16(pbOwnMotion + MotionField::kCoupled), kSubPlacement, 10);
    if (!pbPlacement)
        return;
    if (pbHead)
        StoreI32(pbHead + ObjectHead::kState,
                 static_cast<int32_t>(LoadI32(pbHead + ObjectHead::kState) | kMovingState));
    // The placement keeps its angles in another order of offsets than the rates, so the same axis
    // index goes through a table of its own.
    static constexpr uint32_t kAngle[3] = {6, 4, 8};
    AddU16(pbPlacement + kAngle[k / 2], d);
}

void SystemCommands::DriveRates(int16_t code)
{
    const int32_t iObject = DrivenObject();
    // A world whose viewpoint drives no object moves its view with these codes instead.
    if (iObject < 0 && ((code >= kMoveForwardCommand && code < kMoveForwardCommand + 6) ||
                        (code >= kTurnLeftCommand && code < kTurnLeftCommand + 6)))
        return MoveCurrentView(m_state, code, Step());
    // 72 bytes cover the highest rate changed here, the i32 at offset 68. An object number of -1
    // gives null and ends the command just below.
    uint8_t* pbMotion = SubRecordBytes(m_state, iObject, kSubMotion, 72);
    uint8_t* pbHead = SubRecordBytes(m_state, iObject, kSubHead, ObjectHead::kState + 4);
    if (!pbMotion)
        return;
    // This code clears only the moving state and keeps the rates. It has to be handled before the
    // state is set again for the other codes.
    if (code == 49)
    {
        if (pbHead)
            StoreI32(pbHead + ObjectHead::kState,
                     static_cast<int32_t>(LoadI32(pbHead + ObjectHead::kState) & ~kMovingState));
        return;
    }
    // The low 16 bits of the default step, sign-extended, as the rates have always taken it.
    const int16_t v = m_commands.CurrentValue();
    const int32_t step = v != 0 ? v : static_cast<int16_t>(MovementStep() & 0xFFFF);
    if (pbHead)
        StoreI32(pbHead + ObjectHead::kState,
                 static_cast<int32_t>(LoadI32(pbHead + ObjectHead::kState) | kMovingState));
    if (code == 16)
    {
        // Clears the three rates that codes 17 to 22 build up; those of codes 8 to 13 are left as
        // they were.
        for (uint32_t off : {36u, 40u, 44u})
            StoreI32(pbMotion + off, 0);
        return;
    }
    struct Rate
    {
        int16_t code;
        uint32_t off;
    };
    // Each entry serves a pair of codes: the listed one adds the step and the next one subtracts
    // it. Code 11 matches the entry of 10 and takes the step from the rate at offset 60. Unlike
    // the turn rates in TurnDriven these accumulate, so repeated commands speed the object up.
    static constexpr Rate kRates[] = {{8, 64}, {10, 60}, {12, 68}, {17, 40}, {19, 36}, {21, 44}};
    for (const Rate& r : kRates)
        if (code == r.code || code == r.code + 1)
            AddI32(pbMotion + r.off, code == r.code ? step : -step);
}

void SystemCommands::MoveEye(int16_t code)
{
    if (!Local())
        return;
    // In an axis view, up and down above or below the point, and forward and back beside it, change the
    // view's distance.
    if (InAxisView() && (((code == 81 || code == 82) && (m_presetAxis == 0 || m_presetAxis == 5)) ||
                         ((code == 85 || code == 86) && m_presetAxis >= 1 && m_presetAxis <= 4)))
        return AxisMove(code);
    // Held in 64 bits so that the products with the 2^14-scaled sines and cosines below are formed
    // without overflow.
    const int64_t step = Step();
    EditWindow(
        [&](uint8_t* pb)
        {
            uint8_t* pbEye = pb + WindowField::kPositionOffsets;
            // The angles are read inside the edit, so each record's eye moves along the direction
            // that record itself looks in.
            const BinaryAngle tilt = LoadU16(pb + WindowField::kAngleOffsets);
            const BinaryAngle heading = LoadU16(pb + WindowField::kAngleOffsets + 2);
            const BinaryAngle bank = LoadU16(pb + WindowField::kAngleOffsets + 4);
            int32_t d[3] = {};
            switch (code)
            {
            case 24:
            case 25:
                // Codes 24 to 29 move along the fixed coordinate axes, whatever way the view is
                // turned.
                d[1] = static_cast<int32_t>(step);
                break;
            case 26:
            case 27:
                d[0] = static_cast<int32_t>(step);
                break;
            case 28:
            case 29:
                d[2] = static_cast<int32_t>(step);
                break;
            case 81:
            case 82:
                d[1] = static_cast<int32_t>(step);
                break;
            case 83:
            case 84:
                // Sideways movement in the horizontal plane. With a step of 100, heading 0 gives
                // +100 on x, and heading 0x4000, a quarter turn, gives +100 on z.
                d[0] = Round14(step * Cosine(heading));
                d[2] = Round14(step * Sine(heading));
                break;
            case 85:
            case 86:
                // Forward movement that ignores the tilt, at right angles to the sideways one: a
                // step of 100 gives +100 on z at heading 0 and -100 on x at heading 0x4000.
                d[0] = Round14(-step * Sine(heading));
                d[2] = Round14(step * Cosine(heading));
                break;
            case 77:
            case 78:
            {
                // This pair follows the tilt. The step is first split into a vertical and a
                // horizontal part, and the horizontal part is then split over x and z by the
                // heading. With a step of 100, a tilt of 0x2000 (45 degrees) and heading 0, y
                // changes by -71 and z by +71.
                d[1] = Round14(-step * Sine(tilt));
                const int64_t h = Round14(step * Cosine(tilt));
                d[0] = Round14(-h * Sine(heading));
                d[2] = Round14(h * Cosine(heading));
                break;
            }
            case 75:
            case 76:
            {
                // The same two-stage split for sideways movement, with the bank in place of the
                // tilt: a banked view moves partly up or down when it goes sideways.
                d[1] = Round14(-step * Sine(bank));
                const int64_t h = Round14(step * Cosine(bank));
                d[0] = Round14(h * Cosine(heading));
                d[2] = Round14(h * Sine(heading));
                break;
            }
            default:
                return;
            }
            // The second code of each pair subtracts the same terms.
            const bool bSubtract = code == 25 || code == 27 || code == 29 || code == 82 || code == 84 ||
                                   code == 86 || code == 78 || code == 76;
            for (int i = 0; i < 3; ++i)
                AddI32(pbEye + 4 * i, bSubtract ? -d[i] : d[i]);
        });
    // The eye has moved, so Orbit must measure its distance again. The recompute flag is not set,
    // which means Orbit keeps the azimuth and elevation it already had.
    m_orbitDistance = -1;
}

void SystemCommands::AxisMove(int16_t code)
{
    m_orbitDistance = -1;
    const int64_t step = Step();
    // Closer (-1) or farther (+1) from the point the axis view looks at.
    int32_t farther = code == 86 ? 1 : -1;
    // Moving up leads away from the point when the eye is above it (axis 0) and towards it when
    // the eye is below; moving down is the reverse.
    if (code == 81)
        farther = m_presetAxis == 0 ? 1 : -1;
    else if (code == 82)
        farther = m_presetAxis == 0 ? -1 : 1;
    const int32_t oldShift = m_presetShift;
    // The step is added to the reduced distance before scaling, so a step covers more ground the
    // farther away the eye is. From 25000 with shift 3, a step of 100 outwards gives 25100 << 3 =
    // 200800, a move of 800.
    const int64_t d =
        static_cast<int64_t>(static_cast<uint64_t>(m_presetDistance + farther * step) << oldShift);
    // Refuses a move that would reach or pass the point, or one that would need a shift of 16 or
    // more. The test comes before any change to the preset, so the preset and the eye stay in
    // step.
    if (d <= 0 || Halvings(d) >= 16)
        return;
    // This can change the shift, which is why the old one was kept for the move below: 32100 << 3
    // is 256800, which becomes 16050 with shift 4, while the eye still has to travel step << 3.
    Renormalise(d, m_presetDistance, m_presetShift);
    const int64_t moved = static_cast<int64_t>(static_cast<uint64_t>(step) << oldShift);
    // The axis the eye moves along and the sign that takes it closer.
    uint32_t axis = 1;
    int32_t closer = -1;
    // The axes and signs mirror the placement table in AxisView. Axis view 1 puts the eye on the
    // positive z side, so the negative direction takes it closer; the default covers the views
    // from above and below, which move along y.
    switch (m_presetAxis)
    {
    case 1:
        axis = 2;
        break;
    case 2:
        axis = 2, closer = 1;
        break;
    case 3:
        axis = 0;
        break;
    case 4:
        axis = 0, closer = 1;
        break;
    default:
        break;
    }
    // 81 and 82 move up and down whichever side the eye is on.
    const int64_t dMove = code == 81 ? moved : code == 82 ? -moved : (code == 85 ? closer : -closer) * moved;
    EditWindow(
        [&](uint8_t* pb)
        {
            uint8_t* pbEye = pb + WindowField::kPositionOffsets + 4 * axis;
            StoreI32(pbEye, Wrap(int64_t{LoadI32(pbEye)} + dMove));
        });
}

void SystemCommands::AxisPan(int16_t code)
{
    // Panning slides the eye across an axis view without changing its distance, so the preset is
    // left alone.
    if (!Local() || !InAxisView())
        return;
    m_orbitDistance = -1;
    const int64_t step = Step();
    // The first code of each pair moves in the positive sense and the second in the negative.
    const int64_t first = code == 92 || code == 94 ? step : -step;
    uint32_t axis = 0;
    int64_t d = 0;
    // This pair moves the eye along z when it looks down from above, and along y when it looks
    // from one of the four sides.
    if (code == 92 || code == 93)
    {
        if (m_presetAxis == 0)
            axis = 2, d = first;
        else if (m_presetAxis <= 4)
            axis = 1, d = first;
    }
    else
        switch (m_presetAxis)
        {
        case 0:
        case 2:
            axis = 0, d = first;
            break;
        // The sign depends on which way the view faces, so that one code moves to the same side of
        // the picture in each side view. It agrees with the sideways movement of MoveEye: at
        // heading 0x8000, the one AxisView gives this view, a positive step runs along negative x.
        case 1:
            axis = 0, d = -first;
            break;
        case 3:
            axis = 2, d = first;
            break;
        case 4:
            axis = 2, d = -first;
            break;
        default:
            break;
        }
    if (d == 0)
        return;
    EditWindow(
        [&](uint8_t* pb)
        {
            uint8_t* pbEye = pb + WindowField::kPositionOffsets + 4 * axis;
            StoreI32(pbEye, Wrap(int64_t{LoadI32(pbEye)} + d));
        });
}

namespace
{
// ArcTan2 of values wider than 32 bits: both are halved together until they fit.
BinaryAngle WideArcTan2(int64_t y, int64_t x)
{
    // Halving both values keeps their ratio, and with it the angle, apart from the bits lost. For
    // y = 2^32 and x = 2^33 three halvings give 2^29 and 2^30. The lower bound is -INT32_MAX, so
    // the one 32-bit value whose negation overflows is not passed on.
    while (y > INT32_MAX || y < -INT32_MAX || x > INT32_MAX || x < -INT32_MAX)
        y /= 2, x /= 2;
    return ArcTan2(static_cast<int32_t>(y), static_cast<int32_t>(x));
}
} // namespace

void SystemCommands::Orbit(int16_t code)
{
    // An axis view has its own fixed direction and distance; orbiting is refused there.
    if (!Local() || InAxisView())
        return;
    const int32_t iRef = ReferenceObject();
    // The length asked for covers the three i32 sizes that follow kSize.
    const uint8_t* pbHead =
        iRef >= 0 ? SubRecordBytes(m_state, iRef, kSubHead, ObjectHead::kSize + 12) : nullptr;
    if (!pbHead)
        return;
    std::array<int64_t, 3> centre{};
    // The orbit turns about the middle of the reference object, half its size along each axis.
    for (size_t i = 0; i < 3; ++i)
        centre[i] = LoadI32(pbHead + ObjectHead::kSize + 4 * i) >> 1;
    if (m_bRecompute || m_orbitDistance < 0)
    {
        const SavedView v = CurrentView();
        const int64_t dx = v.eye[0] - centre[0], dy = v.eye[1] - centre[1], dz = v.eye[2] - centre[2];
        using Wide = unsigned __int128;
        const Wide flat = static_cast<Wide>(dx * dx) + static_cast<Wide>(dz * dz);
        Renormalise(static_cast<int64_t>(SquareRoot(flat + static_cast<Wide>(dy * dy))), m_orbitDistance,
                    m_orbitShift);
        // The angles are derived only when the viewpoint or window has changed. After a plain move
        // of the eye just the distance above is fresh, so the next orbit step swings the eye back
        // onto the angles of the previous one.
        if (m_bRecompute)
        {
            m_bRecompute = false;
            // Straight above or below the centre there is no horizontal direction to measure, so
            // the previous azimuth stays in force.
            if (dx != 0 || dz != 0)
                m_azimuth = WideArcTan2(dx, dz);
            m_elevation = WideArcTan2(dy, static_cast<int64_t>(SquareRoot(flat)));
        }
    }
    const int32_t step = TurnValue();
    switch (code)
    {
    case 88:
        // The 16-bit cast lets the elevation run past the top and round the circle; it is not held
        // at a quarter turn.
        m_elevation = static_cast<uint16_t>(m_elevation + step);
        break;
    case 89:
        m_elevation = static_cast<uint16_t>(m_elevation - step);
        break;
    case 90:
        m_azimuth = static_cast<uint16_t>(m_azimuth - step);
        break;
    default:
        m_azimuth = static_cast<uint16_t>(m_azimuth + step);
        break;
    }
    // One shift does two jobs: it takes out the 2^14 scale of a sine and puts back the halvings of
    // the distance. With distance 25000, shift 3 and a sine of 16384 the product is 409600000, and
    // shifting that right by 14 - 3 = 11 gives 200000.
    const int64_t dist = m_orbitDistance, s = 14 - m_orbitShift;
    const int64_t ce = Cosine(m_elevation), se = Sine(m_elevation);
    const int64_t ca = Cosine(m_azimuth), sa = Sine(m_azimuth);
    const std::array<int64_t, 3> eye = {centre[0] + ShiftRight(ce * ((sa * dist) >> 14), s),
                                        centre[1] + ShiftRight(dist * se, s),
                                        centre[2] + ShiftRight(ce * ((dist * ca) >> 14), s)};
    // The view has to look back at the centre, so its heading is half a turn from the eye's
    // bearing and runs the other way round. Azimuth 0 puts the eye on positive z with heading
    // 0x8000, and azimuth 0x4000 puts it on positive x with heading 0x4000. Both match the
    // placements in AxisView.
    const uint16_t tilt = m_elevation, heading = static_cast<uint16_t>(-m_azimuth - 0x8000);
    EditWindow(
        [&](uint8_t* pb)
        {
            for (size_t i = 0; i < 3; ++i)
                StoreI32(pb + WindowField::kPositionOffsets + 4 * i, Wrap(eye[i]));
            // Only tilt and heading are written; the view keeps whatever bank it had.
            StoreU16(pb + WindowField::kAngleOffsets, tilt);
            StoreU16(pb + WindowField::kAngleOffsets + 2, heading);
        });
}

void SystemCommands::AxisView(int16_t code)
{
    // Set before the cases part, because leaving, entering and changing axis views each put the
    // eye somewhere the orbit's values do not describe.
    m_bRecompute = true;
    m_orbitDistance = -1;
    if (code == 294)
        return LeaveAxisView();
    const int32_t axis = code - 288;
    SavedView v = CurrentView();
    int32_t distance = m_presetDistance, shift = m_presetShift;
    // Entering saves the ordinary view for LeaveAxisView. Changing from one axis view to another
    // goes back to the saved eye, since the current one is already displaced along the old axis;
    // without that the displacements would add up. The axis already in force needs no work.
    if (!InAxisView())
    {
        // The view is still exactly the one LeaveAxisView restored, so the distance used last time
        // applies again. A view that has changed since is saved afresh and starts at 25000 << 3 =
        // 200000.
        if (v == m_saved)
            distance = m_rememberedDistance, shift = m_rememberedShift;
        else
            m_saved = v, distance = 25000, shift = 3;
    }
    else if (m_presetAxis == axis)
        return;
    else
        v.eye = m_saved.eye;
    // The eye goes into the world's coordinates around the reference object's origin.
    std::array<int32_t, 3> origin{};
    std::array<int16_t, 3> angles{};
    // Transforming the point 0, 0, 0 gives the object's origin. The angles that come back are not
    // used, because an axis view has fixed angles of its own. Without a reference object the
    // origin stays zero.
    if (const int32_t iRef = ReferenceObject(); iRef >= 0)
        ToWorld(m_state, static_cast<uint16_t>(iRef), 0, origin, angles);
    for (size_t i = 0; i < 3; ++i)
        v.eye[i] = Wrap(int64_t{v.eye[i]} + origin[i]);
    SetPreset(axis, distance, shift);
    const int64_t d = static_cast<int64_t>(static_cast<uint64_t>(distance) << std::clamp(shift, 0, 31));
    struct Placement
    {
        uint16_t tilt, heading;
        uint32_t axis;
        int32_t sign;
    };
    // Indexed by the axis number: the fixed tilt and heading, then the coordinate and direction in
    // which the eye is set off. Entry 3 moves it by +d along x and looks back with heading 0x4000.
    // AxisMove and AxisPan depend on this order.
    static constexpr Placement kPlacements[6] = {{0x4000, 0, 1, 1}, {0, 0x8000, 2, 1},  {0, 0, 2, -1},
                                                 {0, 0x4000, 0, 1}, {0, 0xC000, 0, -1}, {0xC000, 0, 1, -1}};
    const Placement& p = kPlacements[axis];
    v.eye[p.axis] = Wrap(int64_t{v.eye[p.axis]} + p.sign * d);
    v.angles = {p.tilt, p.heading, 0};
    SetCurrentView(v);
}

void SystemCommands::LeaveAxisView()
{
    if (!InAxisView())
        return;
    // The saved view goes back unchanged, which is what lets AxisView recognise it by comparison
    // when an axis view is chosen again.
    SetCurrentView(m_saved);
    // The distance is remembered before it is zeroed. The zero is what marks the axis view as
    // over; axis and shift keep their last values.
    m_rememberedDistance = m_presetDistance;
    m_rememberedShift = m_presetShift;
    m_presetDistance = 0;
}

void SystemCommands::DetachView()
{
    // Read first, while the old viewpoint is still selected. Once the detached viewpoint is
    // current, DrivenObject answers from the member set below instead.
    const int32_t iDriven = DrivenObject();
    SavedView v = CurrentView();
    std::array<int16_t, 3> a{};
    const uint8_t* pbWindow = m_state.arena.Span(m_state.cells.window, kWindowHeadLength);
    // In an axis view the eye is already in world coordinates and the angles are absolute, so no
    // transformation is applied and the object's angles stay zero.
    if (!InAxisView())
        if (const int32_t iRef = ReferenceObject(); iRef >= 0 && pbWindow)
            ToWorld(m_state, static_cast<uint16_t>(iRef), pbWindow[WindowField::kLockFlags], v.eye, a);
    // The view turns by the look angles after the object's own rotation, as view building turns it.
    Matrix3 look, turn, both;
    MatFromAngles(v.angles[0], v.angles[1], v.angles[2], look);
    MatFromAngles(static_cast<BinaryAngle>(a[0]), static_cast<BinaryAngle>(a[1]),
                  static_cast<BinaryAngle>(a[2]), turn);
    // The two rotations are combined as matrices because their angles cannot simply be added once
    // more than one axis is involved; the single set of angles is then recovered from the product.
    MatMul3(look, turn, both);
    const AngleTriple absolute = AnglesOfViewMatrix(both);
    v.angles = {absolute.a, absolute.b, absolute.c};
    m_detachedDriven = iDriven;
    SetCurrentView(v);
    SelectViewpoint(kDetachedViewpoint);
    // Leaving an axis view must now bring back this detached view. The view saved earlier was
    // relative to an object that is no longer the reference.
    m_saved = v;
}

void SystemCommands::NextWindow()
{
    ViewState& views = m_state.views;
    const int16_t iCurrent = views.iCurrentWindow;
    if (iCurrent < 0 || size_t(iCurrent) >= kWindowCount)
        return;
    // The working copy goes back into the table before another record becomes current.
    m_state.StoreWindowRecord();
    const uint8_t* pbCurrent = m_state.arena.Span(m_state.cells.window, kWindowHeadLength);
    // A next number of -1 ends the chain, and stepping continues at the first window.
    int16_t iNext = pbCurrent ? LoadI16(pbCurrent + WindowField::kNextWindow) : -1;
    if (iNext == -1)
        iNext = views.iFirstWindow;
    const uint8_t* pbNext = iNext >= 0 && size_t(iNext) < kWindowCount
                                ? m_state.arena.Span(views.aWindows[size_t(iNext)], kWindowHeadLength)
                                : nullptr;
    if (!pbNext)
        return;
    // A window that starts a group, or coming round to the first one, brings a whole group into
    // view before a record is selected.
    if ((pbNext[WindowField::kWindowFlags] & kWindowGroupStart) || iNext == views.iFirstWindow)
    {
        const int cGroups = m_state.ShowWindowGroup(iNext);
        if (cGroups > 1 && views.uRunMode == kRunModeRunning)
        {
            // With several groups in a running world the layout service has to accept the change,
            // which it reports with 0. If it refuses, or there is no such service, the current
            // window's group is shown again and the selection below falls back on the current
            // window.
            if (m_state.services.selectWindowLayout && m_state.services.selectWindowLayout(iNext) == 0)
            {
                if (m_state.services.showEngineMenu)
                    m_state.services.showEngineMenu();
            }
            else
            {
                iNext = iCurrent;
                m_state.ShowWindowGroup(iNext);
            }
        }
    }
    if (!m_state.SelectWindowRecord(iNext))
        return;
    // Read after the selection, so this is the viewpoint of the new window. It is filed for the
    // current user once that number is known to be inside the table.
    const int16_t vp = Viewpoint();
    if (const int16_t user = m_state.input.iCurrentUser;
        user >= 0 && size_t(user) < m_state.input.awUserWindowWord.size())
        m_state.input.awUserWindowWord[size_t(user)] = static_cast<uint16_t>(vp);
    m_bRecompute = true;
    m_orbitDistance = -1;
    if (views.uRunMode != kRunModeRunning)
        return;
    // The viewpoint's list entry may ask for its input settings and an axis view of its own.
    uint32_t cb = 0;
    // Byte 25 is the last fixed one read below, hence the minimum of 26.
    const EAddr entry = ViewpointEntry(m_state, vp, cb);
    const uint8_t* pb = entry && cb >= 26 ? m_state.arena.Host(entry) : nullptr;
    if (!pb || LoadI16(pb + 2) == -1)
        return;
    LoadInputLayout(m_state, pb[25]);
    // Cleared first, so the new window is in an axis view only if its entry supplies a distance
    // further down.
    m_presetDistance = 0;
    // The axis sits in the top three bits, counted from 1: a byte of 0x60 gives 3, which is axis
    // 2. The values 0 and 7 name no axis.
    const int32_t iAxis = pb[24] >> 5;
    if (iAxis < 1 || iAxis > 6)
        return;
    m_presetAxis = iAxis - 1;
    // The top four bits hold a shift of 0 to 15, which is also the range AxisMove keeps to.
    m_presetShift = LoadU16(pb + 18) >> 12;
    if (const uint16_t uKey = LoadU16(pb + 20); uKey != 0)
    {
        // The low 12 bits number a 16-byte record behind the 26-byte fixed part: index 2 starts at
        // 26 + 32 = 58. The record must lie wholly inside the entry and have its 0x8000 bit set;
        // otherwise the distance stays 0.
        const uint32_t off = 26 + 16 * uint32_t(uKey & 0xFFF);
        if (off + 16 <= cb && (LoadU16(pb + off + 2) & 0x8000))
            m_presetDistance = LoadI16(pb + off + 8);
    }
}

void SystemCommands::StepDisplayMode(int16_t code)
{
    uint8_t* pbInfo = m_state.arena.Span(m_state.drivers.displayInfo, DisplayInfoField::kLength);
    const int16_t cModes = pbInfo ? LoadI16(pbInfo + DisplayInfoField::kConfigCount) : int16_t{0};
    // The number of modes is tested first, so a press that could change nothing does not use up
    // the time limit. Both directions share the limit of family 109.
    if (cModes < 2 || RateLimited(109, 250))
        return;
    int16_t iMode = LoadI16(pbInfo + DisplayInfoField::kConfigCurrent);
    // The step wraps at either end, and an index outside the list is brought back into it. With
    // three modes, 109 leads from 2 to 0 and 110 from 0 to 2.
    if (code == 109)
        iMode = iMode + 1 >= cModes || iMode < 0 ? int16_t{0} : static_cast<int16_t>(iMode + 1);
    else
        iMode = iMode <= 0 || iMode >= cModes ? static_cast<int16_t>(cModes - 1)
                                              : static_cast<int16_t>(iMode - 1);
    uint16_t& f = m_state.input.uSteering;
    // Steering that is switched on is ended before the mode changes: the marker is hidden and the
    // bits cleared together, so they do not contradict each other.
    if (f & (Steering::kHoldOn | Steering::kToggleOn))
    {
        if (m_commands.hideMarker)
            m_commands.hideMarker();
        f &= static_cast<uint16_t>(~(Steering::kHoldOn | Steering::kToggleOn));
    }
    // The display driver is handed the address of this very field, so the new index must be in
    // place before the call.
    StoreI16(pbInfo + DisplayInfoField::kConfigCurrent, iMode);
    if (m_state.drivers.pDisplay)
        m_state.drivers.pDisplay->SetConfiguration(m_state.drivers.displayInfo +
                                                   DisplayInfoField::kConfigCurrent);
    if (m_state.pShell)
        m_state.pShell->RestoreFrameAfterModeChange();
    if (m_state.services.showEngineMenu)
        m_state.services.showEngineMenu();
}

void SystemCommands::Reset()
{
    ServiceSoundDevices(m_state);
    // The current user is kept across the new start of the world and put back after it, since the
    // window word further down is filed under that number.
    const int16_t user = m_state.input.iCurrentUser;
    if (m_state.world.block)
        InitWorld(m_state, m_state.world.block, m_state.world.cbData);
    m_state.input.iCurrentUser = user;
    ViewState& views = m_state.views;
    if (views.uRunMode == kRunModeRunning)
    {
        uint16_t& f = m_state.input.uSteering;
        if (f & (Steering::kHoldOn | Steering::kToggleOn))
        {
            if (m_commands.hideMarker)
                m_commands.hideMarker();
            f &= static_cast<uint16_t>(~(Steering::kHoldOn | Steering::kToggleOn));
        }
        // The layout again, from the window's stored record: what the frame changed in its copy is dropped.
        if (m_state.services.selectWindowLayout)
            m_state.services.selectWindowLayout(views.iFirstWindow);
        // The window is selected after the layout service has run, so the working copy is loaded
        // from the record as it then stands; the viewpoint read next comes from that copy.
        m_state.SelectWindowRecord(views.iCurrentWindow);
        if (user >= 0 && size_t(user) < m_state.input.awUserWindowWord.size())
            m_state.input.awUserWindowWord[size_t(user)] = static_cast<uint16_t>(Viewpoint());
        m_bRecompute = true;
        m_orbitDistance = -1;
        if (m_state.services.showEngineMenu)
            m_state.services.showEngineMenu();
    }
    else if (views.uRunMode == 32)
        SelectViewpoint(Viewpoint());
}

std::string BuildText()
{
    char sz[32];
    // The number is padded to four digits: build 57 would read (bld 0057).
    std::snprintf(sz, sizeof sz, "(bld %04d)", kBuildNumber);
    return sz;
}

std::string VersionText()
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%d.%02d", kVersionMajor, kVersionMinor);
    return sz;
}

std::vector<std::string> HelpPages(const std::string& strText)
{
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t at; (at = strText.find('\f', start)) != std::string::npos; start = at + 1)
        pages.push_back(strText.substr(start, at - start));
    // The rest after the last form feed is a page too, so there is at least one page even for
    // empty text, and ShowHelp may use pages[0]. A form feed at the very end yields an empty last
    // page.
    pages.push_back(strText.substr(start));
    return pages;
}

void SystemCommands::ShowHelp()
{
    // The world's help text: object 0's text sub-record, from its 4-byte head up to its NUL.
    std::string strText;
    const EAddr addr = m_state.SubRecord(0, kSubText);
    const uint8_t* pbHead = addr != kNullAddr ? m_state.arena.Span(addr, 4) : nullptr;
    // The length in the head counts the head's own four bytes, so anything up to 4 means there is
    // no text.
    const uint32_t cb = pbHead ? LoadU16(pbHead + 2) : 0;
    if (const uint8_t* pb = cb > 4 ? m_state.arena.Span(addr, cb) : nullptr)
    {
        strText.assign(reinterpret_cast<const char*>(pb + 4), cb - 4);
        // The search gives the largest size_t when there is no NUL, and the minimum then keeps the
        // whole text.
        strText.resize(std::min(strText.size(), strText.find('\0')));
    }
    bool bShown = false;
    if (!strText.empty() && dialogs.helpPage)
    {
        const std::vector<std::string> pages = HelpPages(strText);
        size_t i = 0;
        // The next and previous answers turn the page; any other answer (the close answers) ends the dialog,
        // and so does a turn past either end, which the disabled items do not offer.
        for (;;)
        {
            const int32_t answer = dialogs.helpPage({pages[i], i == 0, i + 1 == pages.size()});
            // An answer of 0 on the first call is taken as a dialog that did not appear, and leads
            // to the alert below. Once a page has been shown, 0 ends the dialog like any other
            // closing answer.
            if (answer == 0 && !bShown)
                break;
            bShown = true;
            if (answer == kAnswerHelpNext && i + 1 < pages.size())
                ++i;
            else if (answer == kAnswerHelpPrevious && i > 0)
                --i;
            else
                break;
        }
    }
    if (!bShown && dialogs.alert)
        dialogs.alert(kNoHelpText, 1, 1);
}

void SystemCommands::ShowAbout()
{
    if (dialogs.about)
        dialogs.about(BuildText(), VersionText());
}

void SystemCommands::NetworkSettings()
{
    if (!dialogs.network)
        return;
    std::array<uint8_t, kNetworkDataLength> data{};
    // These values stand when neither block has a usable record; a record found below replaces all
    // the values it covers.
    StoreI16(&data[0], 1);
    StoreI16(&data[2], 0);
    StoreI32(&data[4], 30000);
    StoreI32(&data[8], 1500);
    StoreI32(&data[12], 100);
    ArenaConfigBlock prefs = PreferencesBlock(m_state);
    ArenaConfigBlock config = ConfigurationBlock(m_state);
    ConfigRecords prefsRecords(prefs);
    ConfigRecords configRecords(config);
    constexpr uint32_t cbValues = kNetworkRecordLength - kConfigRecordHead;
    // The record in force of a block is its last one of the type, as the shell's setup reads it; one too
    // short for its fields is passed over.
    const auto take = [&](ConfigRecords& records)
    {
        const auto record = records.Last(kNetworkRecordType);
        const std::span<uint8_t> values = record ? records.Data(*record) : std::span<uint8_t>();
        if (values.size() < cbValues)
            return false;
        std::copy(values.begin(), values.begin() + cbValues, data.begin());
        return true;
    };
    // The preferences are read first and the configuration second, so the configuration wins when
    // both have a record. The flag byte notes which of them supplied the values, and the dialog
    // can change it to choose where they are stored.
    take(prefsRecords);
    const bool bFromConfiguration = take(configRecords);
    data[kNetworkDataBlockFlag] = bFromConfiguration ? 0 : 1;
    // The second word is stored counting from 0 but handed to the dialog counting from 1; the
    // subtraction after the loop turns it back.
    StoreI16(&data[2], static_cast<int16_t>(LoadI16(&data[2]) + 1));
    for (;;)
    {
        const int32_t answer = dialogs.network(data);
        // OK is accepted only while the second word does not exceed the first: 4 and 3 pass, 1 and
        // 2 open the dialog again with the same data. Any other answer leaves without storing
        // anything.
        if (answer == kDialogAnswerOk && LoadI16(&data[0]) >= LoadI16(&data[2]))
            break;
        if (answer != kDialogAnswerOk)
            return;
    }
    StoreI16(&data[2], static_cast<int16_t>(LoadI16(&data[2]) - 1));
    // Without a configuration block loaded there is none to store into.
    const bool bPreferences = data[kNetworkDataBlockFlag] != 0 || m_state.world.config == kNullAddr;
    ConfigRecords& records = bPreferences ? prefsRecords : configRecords;
    const auto record = records.Last(kNetworkRecordType);
    const std::span<const uint8_t> values(data.data(), cbValues);
    ConfigEdit edit = ConfigEdit::Done;
    if (LoadI16(&data[0]) == 1)
    {
        // One setting of 1 is the default: the record goes.
        if (record)
            edit = records.Remove(*record);
    }
    else if (record)
        edit = records.Overwrite(*record, values, kNetworkGrowBy);
    else
        edit = records.InsertBeforeEnd(kNetworkRecordType, values, kNetworkGrowBy);
    // A block that could not grow is reported and not marked as changed.
    if (edit == ConfigEdit::NoMemory)
    {
        if (dialogs.outOfMemory)
            dialogs.outOfMemory();
        return;
    }
    records.Store().MarkChanged();
}

void SystemCommands::RunMenuItem(int16_t code)
{
    if (!RunModeIs(kRunModeRunning, 32) || !menu.item)
        return;
    // Codes 128 to 159 stand for menu items 1 to 32.
    const int32_t n = code - 127;
    EngineMenuItem item;
    if (!menu.item(n, item))
        return;
    // Noted before the command runs. A command may change the run mode, and the closing redraw has
    // to pair with the opening one.
    const bool bRunning = m_state.views.uRunMode == kRunModeRunning;
    // An item with a submenu only opens it: no command becomes current and nothing is dispatched.
    if (item.uFlags & kMenuItemSubmenu)
    {
        if (!m_commands.ClickRegionLocked() && menu.showMenu)
            menu.showMenu(item.strSubmenu);
        return;
    }
    const auto showAgain = [&](bool bHighlight)
    {
        if (menu.highlight)
            menu.highlight(n, bHighlight);
        if (m_state.services.showEngineMenu)
            m_state.services.showEngineMenu();
    };
    if (bRunning)
    {
        // The item is drawn highlighted before its command runs, so a slow command still shows
        // which item was picked.
        showAgain(true);
        if (menu.dialogPass)
            menu.dialogPass();
    }
    // Only engine commands run from here; the pointer commands act on the object under the pointer.
    const uint32_t word = static_cast<uint32_t>(item.iCommand);
    // The high 16 bits name the command's family and the low 16 bits are the code to dispatch. A
    // command of another family is only made current.
    if ((word & 0xFFFF0000u) == static_cast<uint32_t>(kEngineCommandFamily))
    {
        const uint16_t uCode = static_cast<uint16_t>(word);
        const int16_t value =
            IsPointerCommand(item.iCommand) ? m_commands.PickUnderPointer().object : int16_t{0};
        // This must come before the dispatch, because handlers read the current value, as Step and
        // TurnValue do.
        m_commands.SetCurrent(item.iCommand, value);
        m_commands.DispatchCommand(static_cast<int16_t>(uCode));
    }
    else
        m_commands.SetCurrent(item.iCommand, 0);
    if (bRunning)
    {
        showAgain(false);
        if (!m_state.dialogs.bFrameStop && menu.dialogPass)
            menu.dialogPass();
    }
}

bool SystemCommands::WriteStatistics()
{
    // Without a data folder the file goes into the current directory.
    const std::string strPath = (m_state.strDataFolder.empty() ? std::string(".") : m_state.strDataFolder) +
                                "/" + kStatisticsFileName;
    std::FILE* pf = std::fopen(strPath.c_str(), "w");
    if (!pf)
        return false;
    bool bOk = true;
    for (uint32_t i = 0; i < m_commands.StatisticsLength() && bOk; ++i)
    {
        const auto& [word, count] = m_commands.StatisticsAt(i);
        char line[kStatisticsLine];
        // Word 0x4D000002 with a count of 12 is written as "4D000002 12".
        const int cch = std::snprintf(line, sizeof line, "%08X %d\n", static_cast<uint32_t>(word), count);
        bOk = cch > 0 && std::fputs(line, pf) >= 0;
    }
    // The close comes first in the expression so that the file is closed even after a failed
    // write. Its result counts as well, since buffered text may reach the disk only at this point.
    return std::fclose(pf) == 0 && bOk;
}

void SystemCommands::LookAngles(int16_t code)
{
    // In an axis view only the half turn of code 79 is let through; the other codes would spoil
    // the fixed angles.
    if (!Local() || (code != 79 && InAxisView()))
        return;
    const int32_t step = TurnValue();
    EditWindow(
        [&](uint8_t* pb)
        {
            uint8_t* pbTilt = pb + WindowField::kAngleOffsets;
            uint8_t* pbHeading = pbTilt + 2;
            uint8_t* pbBank = pbTilt + 4;
            switch (code)
            {
            case 64:
                // Levels the view: tilt and bank go to zero, and the heading is kept.
                StoreU16(pbTilt, 0);
                StoreU16(pbBank, 0);
                break;
            case 65:
                AddU16(pbHeading, -step);
                break;
            case 66:
                AddU16(pbHeading, step);
                break;
            case 67:
                AddU16(pbTilt, -step);
                break;
            case 68:
                AddU16(pbTilt, step);
                break;
            case 69:
                AddU16(pbBank, step);
                break;
            case 70:
                AddU16(pbBank, -step);
                break;
            case 79:
                // In 16 bits adding and subtracting a half turn come to the same: 0x1000 becomes
                // 0x9000, and a second press restores it.
                AddU16(pbHeading, -0x8000);
                break;
            default:
                break;
            }
        });
}

void SystemCommands::Install()
{
    EngineCommands& c = m_commands;
    for (int16_t code = 1; code <= 6; ++code)
        c.SetSystemCommand(code, [this](int16_t k) { TurnDriven(k); });
    for (int16_t code : {8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 49})
        c.SetSystemCommand(code, [this](int16_t k) { DriveRates(k); });
    for (int16_t code : {24, 25, 26, 27, 28, 29, 75, 76, 77, 78, 81, 82, 83, 84, 85, 86})
        c.SetSystemCommand(code, [this](int16_t k) { MoveEye(k); });
    for (int16_t code : {64, 65, 66, 67, 68, 69, 70})
        c.SetSystemCommand(code, [this](int16_t k) { LookAngles(k); });
    c.SetSystemCommand(79,
                       [this](int16_t k)
                       {
                           if (!RateLimited(79, 250))
                               LookAngles(k);
                       });
    c.SetSystemCommand(71,
                       [this](int16_t)
                       {
                           if (Local())
                               m_iTurnStep = (m_iTurnStep + 1) % kTurnSteps.size();
                       });
    c.SetSystemCommand(87,
                       [this](int16_t)
                       {
                           if (!Local())
                               return;
                           m_iMovementStep = (m_iMovementStep + 1) % kMovementSteps.size();
                           m_movementStep = kMovementSteps[m_iMovementStep];
                       });
    // These ten codes choose the viewpoints 0, 10, 20 and so on up to 90.
    for (int16_t code = 32; code <= 41; ++code)
        c.SetSystemCommand(code, [this](int16_t k) { SelectViewpoint((k - 32) * 10); });
    // Replaces the last decimal digit: from viewpoint 47, code 98 selects 42. Together with the
    // codes above, two presses reach any number from 0 to 99; 35 and then 103 give 37.
    for (int16_t code = 96; code <= 105; ++code)
        c.SetSystemCommand(code, [this](int16_t k) { SelectViewpoint(Viewpoint() / 10 * 10 + (k - 96)); });
    for (int16_t code = 160; code <= 259; ++code)
        c.SetSystemCommand(code, [this](int16_t k) { SelectViewpoint(k - 160); });
    // Selecting the same viewpoint again keeps its number and only makes the next orbit start from
    // the eye as it is now.
    c.SetSystemCommand(80, [this](int16_t) { SelectViewpoint(Viewpoint()); });
    c.SetSystemCommand(112,
                       [this](int16_t)
                       {
                           uint8_t* pb = m_state.arena.Span(m_state.cells.display, DisplayCell::kLength);
                           if (pb && Local())
                           {
                               const int16_t level =
                                   static_cast<int16_t>(LoadI16(pb + DisplayCell::kDetailLevel) + 1);
                               // The level runs from -10 to 10 and starts over: 10 is followed by
                               // -10.
                               StoreI16(pb + DisplayCell::kDetailLevel, level > 10 ? int16_t(-10) : level);
                           }
                       });
    c.SetSystemCommand(118,
                       [this](int16_t)
                       {
                           if (Local())
                               EditWindow(
                                   [](uint8_t* pb)
                                   {
                                       const int32_t zoom = LoadI16(pb + WindowField::kZoom);
                                       // The limit is tested before the change, so the result may
                                       // fall below it: 256 still becomes 224.
                                       if (zoom > 255)
                                           StoreI16(pb + WindowField::kZoom,
                                                    static_cast<int16_t>((zoom * 7) >> 3));
                                   });
                       });
    c.SetSystemCommand(119,
                       [this](int16_t)
                       {
                           if (Local())
                               EditWindow(
                                   [](uint8_t* pb)
                                   {
                                       const int32_t zoom = LoadI16(pb + WindowField::kZoom);
                                       // With the largest value let through, 16383, the result is
                                       // 18723, which still fits the i16. Truncation keeps this
                                       // from undoing the other command exactly: 1024 grows to
                                       // 1170 and shrinks back to 1023.
                                       if (zoom < 0x4000)
                                           StoreI16(pb + WindowField::kZoom,
                                                    static_cast<int16_t>(zoom * 8 / 7));
                                   });
                       });
    c.SetSystemCommand(120,
                       [this](int16_t)
                       {
                           // The local test comes first, so another user's command does not use up
                           // the time limit.
                           if (!Local() || RateLimited(120, 100))
                               return;
                           m_state.views.uBackgroundMode =
                               static_cast<uint8_t>((m_state.views.uBackgroundMode + 1) % 6);
                       });
    // Texture detail: textures are drawn while the setting is below 4.
    for (int16_t code : {268, 269})
        c.SetSystemCommand(code,
                           [this](int16_t k)
                           {
                               uint8_t* pb = m_state.arena.Span(m_state.cells.display, DisplayCell::kLength);
                               if (!pb || !Local() || RateLimited(268, 250))
                                   return;
                               const int32_t v =
                                   static_cast<int8_t>(pb[DisplayCell::kDetailSetting]) + (k == 268 ? -1 : 1);
                               // A step beyond 0 or 4 is dropped, so the setting stops at its ends
                               // and does not wrap.
                               if (v >= 0 && v <= 4)
                                   pb[DisplayCell::kDetailSetting] = static_cast<uint8_t>(v);
                           });
    // Frame results for the shell; a quit is a request to the shell, which ends the program its own way.
    c.SetSystemCommand(127, [this](int16_t) { m_commands.SetFrameResult(1); });
    c.SetSystemCommand(300,
                       [this](int16_t)
                       {
                           if (Local() && !RateLimited(300, 250))
                               m_commands.SetFrameResult(0);
                       });
    for (const auto& [code, frameResult] :
         {std::pair<int16_t, int32_t>{106, 0x4D000002}, {107, 0x4D000003}, {264, kFrameRestart}})
        c.SetSystemCommand(code,
                           [this, result = frameResult](int16_t)
                           {
                               // With more than one user these commands leave the frame result
                               // alone.
                               if (m_state.input.cUsers == 1)
                                   m_commands.SetFrameResult(result);
                           });
    for (int16_t code = 88; code <= 91; ++code)
        c.SetSystemCommand(code, [this](int16_t k) { Orbit(k); });
    for (int16_t code = 92; code <= 95; ++code)
        c.SetSystemCommand(code, [this](int16_t k) { AxisPan(k); });
    for (int16_t code = 288; code <= 294; ++code)
        c.SetSystemCommand(code, [this](int16_t k) { AxisView(k); });
    c.SetSystemCommand(111, [this](int16_t) { DetachView(); });
    c.SetSystemCommand(113,
                       [this](int16_t)
                       {
                           if (Local() && RunModeIs(kRunModeRunning, 64) && !RateLimited(113, 250))
                               NextWindow();
                       });
    for (int16_t code : {109, 110})
        c.SetSystemCommand(code,
                           [this](int16_t k)
                           {
                               if (Local() && RunModeIs(kRunModeRunning, 64))
                                   StepDisplayMode(k);
                           });
    c.SetSystemCommand(63, [this](int16_t) { Reset(); });
    c.SetSystemCommand(121, [this](int16_t) { EditInputSettings(); });
    for (int16_t code : {122, 271})
        c.SetSystemCommand(code, [this](int16_t) { ReopenInputDevices(); });
    c.SetSystemCommand(296, [this](int16_t) { ShowHelp(); });
    c.SetSystemCommand(297, [this](int16_t) { NetworkSettings(); });
    c.SetSystemCommand(299, [this](int16_t) { ShowAbout(); });
    for (int16_t code = 128; code <= 159; ++code)
        c.SetSystemCommand(code, [this](int16_t k) { RunMenuItem(k); });
    // Toggles of the view's rotation locks and of the engine's display flags.
    for (const auto& [code, bit] : {std::pair<int16_t, uint8_t>{115, 0x4}, {116, 0x2}, {117, 0x1}})
        c.SetSystemCommand(code,
                           [this, bit = bit](int16_t)
                           {
                               // The three locks share the limit of family 115: pressing one and
                               // then another within 250 ms changes only the first. The bit is
                               // flipped in each record for itself.
                               if (Local() && !RateLimited(115, 250))
                                   EditWindow([bit](uint8_t* pb) { pb[WindowField::kLockFlags] ^= bit; });
                           });
    for (const auto& [code, bit] : {std::pair<int16_t, uint32_t>{123, 0x10}, {124, 0x20}})
        c.SetSystemCommand(code,
                           [this, bit = bit](int16_t)
                           {
                               if (Local() && !RateLimited(123, 250))
                                   m_state.uDisplayFlags ^= bit;
                           });
    c.SetSystemCommand(58,
                       [this](int16_t)
                       {
                           const uint16_t f = m_state.input.uSteering;
                           if (Local() && (f & Steering::kSwitchable) && !(f & Steering::kStateB) &&
                               !RateLimited(58, 250))
                               m_commands.CompleteSteeringToggle();
                       });
    c.SetSystemCommand(59,
                       [this](int16_t)
                       {
                           // The statistics are written between the two calls that bracket disk
                           // access. The result is dropped, so the closing call runs whether or
                           // not the file could be written.
                           BeginDeviceDiskAccess(m_state);
                           WriteStatistics();
                           EndDeviceDiskAccess(m_state);
                       });
    // The followed viewpoint keeps a next allowed time, set before the local test.
    c.SetSystemCommand(60,
                       [this](int16_t)
                       {
                           // The time is taken before the local test: another source's press counts too.
                           if (RateLimited(60, 250, true) || !Local())
                               return;
                           // Giving the command again at the followed viewpoint ends the
                           // following, with -1 for none; at another viewpoint it moves the
                           // following there.
                           const int16_t vp = Viewpoint();
                           m_state.views.iFollowedViewpoint =
                               m_state.views.iFollowedViewpoint == vp ? int16_t{-1} : vp;
                       });
    c.SetSystemCommand(62,
                       [this](int16_t)
                       {
                           // The question about unsaved changes comes before anything is set, so
                           // this one answer leaves the program running as if the command had not
                           // been given. Without the hook the quit goes ahead unasked.
                           if (querySaveChanges && querySaveChanges() == 0x58000002)
                               return;
                           m_bQuit = true;
                           m_commands.SetFrameResult(kFrameQuitRequest);
                       });
}

} // namespace Quillomere
