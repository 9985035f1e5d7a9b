// The RXL machine joined to an engine: the interpreter runs over the engine's arena, its stack cells, its
// world index and its cells, and fills the frame's program stage, the service table's language entries, the
// maths hook for random numbers and the keyword check of add-in registration.
#pragma once

#include "Engine/Maths/random.h"
#include "Engine/enginestate.h"
#include "Rxl/interpreter.h"
#include "Rxl/iocontext.h"
#include "Rxl/keywords.h"

#include <functional>

namespace Quillomere
{

class RxlEngineBinding : public RxlEngineLink
{
public:
    // Installs the hooks into state; they are removed again when the binding goes.
    explicit RxlEngineBinding(EngineState& state);
    ~RxlEngineBinding() override;
    RxlEngineBinding(const RxlEngineBinding&) = delete;
    RxlEngineBinding& operator=(const RxlEngineBinding&) = delete;

    RxlInterpreter& Interpreter() { return m_interpreter; }
    const RxlKeywordTable& Keywords() const { return m_keywords; }

    EAddr SubRecord(uint16_t object, int k) const override;
    int HighestSubRecord(uint16_t object) const override;
    int32_t NextObject(int32_t after) const override;
    uint32_t StateWord(uint16_t object) const override;
    uint32_t FlagsWord(uint16_t object) const override;
    void SetFlagsWord(uint16_t object, uint32_t flags) override;
    uint16_t TriggerWord(uint16_t object) const override;
    int32_t FirstChild(uint16_t object) const override;
    int32_t NextSibling(uint16_t object) const override;
    uint32_t FrameEventWord() const override;
    uint32_t Random(uint32_t seed) override;
    void PumpMessages() override;
    bool BreakKeysDown() const override;
    bool CallExtension(uint8_t slot) override;
    EAddr Cell(RxlCell cell) const override;
    uint32_t Milliseconds() const override;
    uint32_t FrameTimeMs() const override;
    std::string_view SystemMessage(int number) const override;
    RxlLanguageState& LanguageState() override { return m_language; }
    EAddr WindowRecord(int n, uint32_t& cb) const override;
    bool ReadPointerDevice(int16_t& x, int16_t& y, uint16_t& buttons) override;
    bool ButtonsSwapped() const override { return m_state.input.bButtonsSwapped; }
    uint16_t InputWord() const override { return m_state.input.uInputWord; }
    void MovePointer(int16_t x, int16_t y) override;
    void SetPointerShape(int16_t shape) override;
    int16_t PointerShape() const override;
    uint8_t PointerCount() const override;
    void ShowPointer() override;
    void HidePointer() override;
    uint8_t RunMode() const override { return m_state.views.uRunMode; }
    std::array<int16_t, 3> WindowNumbers() const override
    {
        return {m_state.views.iCurrentWindow, m_state.views.iFirstWindow, m_state.views.iHighestWindow};
    }
    bool MakeWindowCurrent(int16_t n) override;
    int16_t WindowGroupOf(int16_t n) const override { return m_state.WindowGroupOf(n); }
    void ShowWindowGroup(int16_t n) override { m_state.ShowWindowGroup(n); }
    void SetupWindow() override;
    void SelectWindowLayout(int16_t n) override;
    void FillSpans(int32_t top, int32_t bottom, int32_t left, int32_t right, uint8_t colour) override;
    void FillPolygon(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) override;
    void ClearScreens(uint8_t colour) override;
    void DrewDirectly(bool skipViews) override;
    void RestoreFrameAfterModeChange() override;
    void Sleep(uint32_t ms) override;
    void DispatchCommand(uint32_t word) override;
    void QueueCommand(uint32_t word, int32_t value) override;
    bool CollideMove(uint16_t object, int32_t x, int32_t y, int32_t z) override;
    int32_t Relink(uint16_t object) override;
    int32_t Adopt(uint16_t parent, uint16_t child) override;
    void LoadKeyTable(int32_t n) override;
    // The programs' data root follows the open world's folder and the settings' temporary folder; the shell
    // sets the trust, the shell-execute switch, the question to the user and the DDE transport here.
    RxlIoContext* Io() override;
    int32_t OpenWorldAt(const std::string& path) override;
    int32_t LoadDataFile(RxlDataFile kind, const std::string& path, bool remap) override;
    bool PictureSlotUsed(int32_t slot) const override;
    int32_t LoadPicture(const std::string& path, int32_t slot, int32_t mode) override;
    int32_t DisplayPicture(const std::string& path, bool keep) override;
    std::array<int16_t, 3> Users() const override
    {
        return {m_state.input.iUserNumber, m_state.input.cUsers, m_state.input.iCurrentUser};
    }
    void PaletteChanged(int32_t first, int32_t last) override;
    EAddr PaletteBlock(uint32_t& cb) const override;
    int16_t CurrentPalette() const override;
    void SetCurrentPalette(EAddr palette, int16_t n) override;
    void SelectPalette(int32_t n) override;
    int SoundDevices() const override;
    bool SendSoundBlock(int device, const uint8_t* pb, uint32_t cb, int32_t& answer) override;
    bool SendSoundControl(int32_t handle, int16_t command, int32_t value, int32_t& answer) override;
    void Relight() override;
    uint32_t EngineOptions() const override;
    void SetEngineOptions(uint32_t options) override;
    uint8_t PlainBackground() const override;
    void SetPlainBackground(uint8_t colour) override;
    std::string_view DisplayName() const override { return m_state.drivers.strDisplayName; }
    void SetGraphicsConfiguration(int16_t n) override;
    bool RedrawShape(int32_t shape) override;
    EAddr ShapePoints(int32_t n) const override;
    int32_t FireObject(int32_t shooter, int32_t pair, int32_t projectile) override;
    EAddr ShapePolygons(int32_t n) const override;
    EAddr NameChunk(int16_t type, uint16_t id) const override;
    bool MovementBarShown() const override;
    void ShowMovementBar(bool show) override;
    void ShowObjectProperties(int32_t object) override;
    int16_t TakeActiveFacet() override;
    int32_t ShowProgramAlert(const char* pszMessage, int32_t iType) override
    {
        return showProgramAlert ? showProgramAlert(pszMessage, iType)
                                : RxlEngineLink::ShowProgramAlert(pszMessage, iType);
    }
    int32_t OpenProgramDialog(const char* pszName, EAddr data) override
    {
        return openProgramDialog ? openProgramDialog(pszName, data)
                                 : RxlEngineLink::OpenProgramDialog(pszName, data);
    }

    // The shell's alert box and resource dialogs; without them programs get the answers of an engine that
    // shows none.
    std::function<int32_t(const char* pszMessage, int32_t iType)> showProgramAlert;
    std::function<int32_t(const char* pszName, EAddr data)> openProgramDialog;

private:
    const uint8_t* Head(uint16_t object) const;
    SoundDriver* SoundDevice(int i) const;
    // The engine's ambient light level follows the cell programs change.
    void TakeAmbientLevel();
    int32_t Linked(uint16_t object, uint32_t field) const;
    // The shell's short form of a host path, which the engine's loaders take.
    std::string ShortPath(const std::string& path) const;

    EngineState& m_state;
    RxlKeywordTable m_keywords;
    RandomState m_random;
    RxlLanguageState m_language;
    RxlInterpreter m_interpreter;
    bool m_ownsFrameHooks = false;
    // The language's own engine cells: prop, the activated object, texture detail, and the constant 256.
    EAddr m_cells = kNullAddr;
    bool m_ownsMessageReset = false;
    bool m_ownsFileClose = false;
    bool m_ownsDdeClose = false;
    RxlIoContext m_io;
    // The blocks handed to the sound and display drivers: a message block at 0, a control record at 256 and
    // a configuration number at 272.
    EAddr m_media = kNullAddr;
    // The polygon record of direct fills: {u8 0, u8 0, u8 0, u8 colour, u16 4, four points at the vertex
    // size}, as the display's polygon slot takes its items.
    EAddr m_polygon = kNullAddr;
};

} // namespace Quillomere
