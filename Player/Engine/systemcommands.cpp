// The system command table's handlers.
#include "Engine/systemcommands.h"

#include "Engine/Maths/angles.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/headlessengine.h"
#include "Engine/motion.h"

#include <cerrno>

namespace Quillomere
{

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
    return static_cast<int32_t>((p + 8192) >> 14);
}

// A sub-record's bytes when its chunk is at least cb long, else null.
uint8_t* SubRecordBytes(EngineState& state, int32_t uObject, int32_t k, uint32_t cb)
{
    if (uObject < 0)
        return nullptr;
    const EAddr addr = state.SubRecord(static_cast<uint32_t>(uObject), k);
    uint8_t* pb = addr ? state.arena.Span(addr, 4) : nullptr;
    if (!pb || LoadU16(pb + 2) < cb)
        return nullptr;
    return state.arena.Span(addr, cb);
}

void AddI32(uint8_t* pb, int32_t d)
{
    StoreI32(pb, static_cast<int32_t>(static_cast<uint32_t>(LoadI32(pb)) + static_cast<uint32_t>(d)));
}
void AddU16(uint8_t* pb, int32_t d)
{
    StoreU16(pb, static_cast<uint16_t>(LoadU16(pb) + d));
}
} // namespace

SystemCommands::SystemCommands(EngineState& state, EngineCommands& commands)
    : m_state(state), m_commands(commands)
{
    Install();
}

template <typename Edit>
void SystemCommands::EditWindow(Edit edit)
{
    // The layout's record keeps the change; the working copy shows it in this frame already.
    const int16_t iWindow = m_state.views.iCurrentWindow;
    if (iWindow >= 0 && static_cast<size_t>(iWindow) < kWindowCount)
        if (uint8_t* pb = m_state.arena.Span(m_state.views.aWindows[size_t(iWindow)], kWindowHeadLength))
            edit(pb);
    if (uint8_t* pb = m_state.arena.Span(m_state.cells.window, kWindowHeadLength))
        edit(pb);
}

int16_t SystemCommands::Viewpoint() const
{
    const uint8_t* pb = m_state.arena.Span(m_state.cells.window, kWindowHeadLength);
    return pb ? LoadI16(pb + WindowField::kViewpoint) : -1;
}

void SystemCommands::SelectViewpoint(int32_t n)
{
    EditWindow([n](uint8_t* pb) { StoreI16(pb + WindowField::kViewpoint, static_cast<int16_t>(n)); });
    m_bRecompute = true;
    m_orbitDistance = -1;
}

int32_t SystemCommands::DrivenObject() const
{
    uint32_t cb = 0;
    const EAddr entry = ViewpointEntry(m_state, Viewpoint(), cb);
    if (!entry || cb < 6)
        return -1;
    const int16_t i = LoadI16(m_state.arena.Host(entry) + 4);
    return i >= 0 && m_state.ObjectHead(static_cast<uint32_t>(i)) ? i : -1;
}

int32_t SystemCommands::Step() const
{
    const int16_t v = m_commands.CurrentValue();
    return v != 0 ? v : MovementStep();
}

int16_t SystemCommands::TurnValue() const
{
    const int16_t v = m_commands.CurrentValue();
    return v != 0 ? v : TurnStep();
}

bool SystemCommands::RateLimited(uint32_t iFamily, uint32_t ms)
{
    const uint32_t now = m_state.pClock ? m_state.pClock->Milliseconds() : 0;
    if (m_aHasRun[iFamily] && now - m_aLastRun[iFamily] <= ms)
        return true;
    m_aHasRun[iFamily] = true;
    m_aLastRun[iFamily] = now;
    return false;
}

void SystemCommands::TurnDriven(int16_t code)
{
    const int32_t iObject = DrivenObject();
    if (iObject < 0)
        return;
    const int32_t k = code - 1;
    // Codes 1/2 turn about y, 3/4 about x, 5/6 about z; the sign of each pair as the table gives it.
    static constexpr uint32_t kRate[3] = {2, 0, 4};
    static constexpr int32_t kSign[6] = {1, -1, -1, 1, -1, 1};
    const int32_t d = kSign[k] * TurnValue();
    uint8_t* pbHead = SubRecordBytes(m_state, iObject, kSubHead, ObjectHead::kState + 4);
    uint8_t* pbMotion = SubRecordBytes(m_state, iObject, kSubMotion, kTurnRates + 6);
    if (pbMotion && LoadI32(pbMotion + MotionField::kType) >= 0)
    {
        StoreI16(pbMotion + kTurnRates + kRate[k / 2], static_cast<int16_t>(d));
        if (pbHead)
            StoreI32(pbHead + ObjectHead::kState,
                     static_cast<int32_t>(LoadI32(pbHead + ObjectHead::kState) | kMovingState));
        return;
    }
    uint8_t* pbPlacement = SubRecordBytes(m_state, iObject, kSubPlacement, 10);
    if (!pbPlacement)
        if (uint8_t* pbOwnMotion = SubRecordBytes(m_state, iObject, kSubMotion, MotionField::kCoupled + 2))
            pbPlacement =
                SubRecordBytes(m_state, LoadI16(pbOwnMotion + MotionField::kCoupled), kSubPlacement, 10);
    if (!pbPlacement)
        return;
    if (pbHead)
        StoreI32(pbHead + ObjectHead::kState,
                 static_cast<int32_t>(LoadI32(pbHead + ObjectHead::kState) | kMovingState));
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
    uint8_t* pbMotion = SubRecordBytes(m_state, iObject, kSubMotion, 72);
    uint8_t* pbHead = SubRecordBytes(m_state, iObject, kSubHead, ObjectHead::kState + 4);
    if (!pbMotion)
        return;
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
        for (uint32_t off : {36u, 40u, 44u})
            StoreI32(pbMotion + off, 0);
        return;
    }
    struct Rate
    {
        int16_t code;
        uint32_t off;
    };
    static constexpr Rate kRates[] = {{8, 64}, {10, 60}, {12, 68}, {17, 40}, {19, 36}, {21, 44}};
    for (const Rate& r : kRates)
        if (code == r.code || code == r.code + 1)
            AddI32(pbMotion + r.off, code == r.code ? step : -step);
}

void SystemCommands::MoveEye(int16_t code)
{
    const int64_t step = Step();
    EditWindow(
        [&](uint8_t* pb)
        {
            uint8_t* pbEye = pb + WindowField::kPositionOffsets;
            const BinaryAngle tilt = LoadU16(pb + WindowField::kAngleOffsets);
            const BinaryAngle heading = LoadU16(pb + WindowField::kAngleOffsets + 2);
            const BinaryAngle bank = LoadU16(pb + WindowField::kAngleOffsets + 4);
            int32_t d[3] = {};
            switch (code)
            {
            case 24:
            case 25:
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
                d[0] = Round14(step * Cosine(heading));
                d[2] = Round14(step * Sine(heading));
                break;
            case 85:
            case 86:
                d[0] = Round14(-step * Sine(heading));
                d[2] = Round14(step * Cosine(heading));
                break;
            case 77:
            case 78:
            {
                d[1] = Round14(-step * Sine(tilt));
                const int64_t h = Round14(step * Cosine(tilt));
                d[0] = Round14(-h * Sine(heading));
                d[2] = Round14(h * Cosine(heading));
                break;
            }
            case 75:
            case 76:
            {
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
    m_orbitDistance = -1;
}

void SystemCommands::LookAngles(int16_t code)
{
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
    c.SetSystemCommand(71, [this](int16_t) { m_iTurnStep = (m_iTurnStep + 1) % kTurnSteps.size(); });
    c.SetSystemCommand(87,
                       [this](int16_t)
                       {
                           m_iMovementStep = (m_iMovementStep + 1) % kMovementSteps.size();
                           m_movementStep = kMovementSteps[m_iMovementStep];
                       });
    for (int16_t code = 32; code <= 41; ++code)
        c.SetSystemCommand(code, [this](int16_t k) { SelectViewpoint((k - 32) * 10); });
    for (int16_t code = 96; code <= 105; ++code)
        c.SetSystemCommand(code, [this](int16_t k) { SelectViewpoint(Viewpoint() / 10 * 10 + (k - 96)); });
    for (int16_t code = 160; code <= 259; ++code)
        c.SetSystemCommand(code, [this](int16_t k) { SelectViewpoint(k - 160); });
    c.SetSystemCommand(80, [this](int16_t) { SelectViewpoint(Viewpoint()); });
    c.SetSystemCommand(112,
                       [this](int16_t)
                       {
                           if (uint8_t* pb = m_state.arena.Span(m_state.cells.display, DisplayCell::kLength))
                           {
                               const int16_t level =
                                   static_cast<int16_t>(LoadI16(pb + DisplayCell::kDetailLevel) + 1);
                               StoreI16(pb + DisplayCell::kDetailLevel, level > 10 ? int16_t(-10) : level);
                           }
                       });
    c.SetSystemCommand(118,
                       [this](int16_t)
                       {
                           EditWindow(
                               [](uint8_t* pb)
                               {
                                   const int32_t zoom = LoadI16(pb + WindowField::kZoom);
                                   if (zoom > 255)
                                       StoreI16(pb + WindowField::kZoom,
                                                static_cast<int16_t>((zoom * 7) >> 3));
                               });
                       });
    c.SetSystemCommand(119,
                       [this](int16_t)
                       {
                           EditWindow(
                               [](uint8_t* pb)
                               {
                                   const int32_t zoom = LoadI16(pb + WindowField::kZoom);
                                   if (zoom < 0x4000)
                                       StoreI16(pb + WindowField::kZoom, static_cast<int16_t>(zoom * 8 / 7));
                               });
                       });
    c.SetSystemCommand(120,
                       [this](int16_t)
                       {
                           if (RateLimited(120, 100))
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
                               if (!pb || RateLimited(268, 250))
                                   return;
                               const int32_t v =
                                   static_cast<int8_t>(pb[DisplayCell::kDetailSetting]) + (k == 268 ? -1 : 1);
                               if (v >= 0 && v <= 4)
                                   pb[DisplayCell::kDetailSetting] = static_cast<uint8_t>(v);
                           });
    // Frame results for the shell; a quit is a request to the shell, which ends the program its own way.
    c.SetSystemCommand(127, [this](int16_t) { m_commands.SetFrameResult(1); });
    c.SetSystemCommand(300,
                       [this](int16_t)
                       {
                           if (!RateLimited(300, 250))
                               m_commands.SetFrameResult(0);
                       });
    for (const auto& [code, frameResult] :
         {std::pair<int16_t, int32_t>{106, 0x4D000002}, {107, 0x4D000003}, {264, kFrameRestart}})
        c.SetSystemCommand(code,
                           [this, result = frameResult](int16_t)
                           {
                               if (m_state.input.cUsers == 1)
                                   m_commands.SetFrameResult(result);
                           });
    c.SetSystemCommand(62,
                       [this](int16_t)
                       {
                           if (querySaveChanges && querySaveChanges() == 0x58000002)
                               return;
                           m_bQuit = true;
                           m_commands.SetFrameResult(kFrameQuitRequest);
                       });
}

} // namespace Quillomere
