// The tests' byte-code assembler: RXL programs written as keywords (by name, through the keyword table),
// literals and structured blocks whose jump offsets it fills in; and a small world of objects in an engine
// arena that the interpreter runs programs of.
#pragma once

#include "Engine/Maths/random.h"
#include "Engine/arena.h"
#include "Rxl/interpreter.h"
#include "Rxl/keywords.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Quillomere
{

class RxlAssembler
{
public:
    RxlAssembler();

    // A keyword by its exact name (the first record spelled so, from `first`), or by id.
    RxlAssembler& Op(std::string_view name, int first = 0);
    RxlAssembler& Id(uint16_t id);
    RxlAssembler& Int(int32_t value); // the shortest decimal literal that holds it
    RxlAssembler& Fixed(double value);
    RxlAssembler& Float(float value);
    RxlAssembler& Object(uint16_t number);
    RxlAssembler& String(std::string_view text); // NUL added
    RxlAssembler& Alloc(uint16_t cb);
    RxlAssembler& Table(std::initializer_list<int32_t> entries);
    RxlAssembler& Raw(std::initializer_list<uint8_t> bytes);
    RxlAssembler& RawI16(int16_t value);
    RxlAssembler& RawI32(int32_t value);

    // Structured blocks: the assembler patches their offsets as the compiler does.
    RxlAssembler& If();
    RxlAssembler& Else();
    RxlAssembler& EndIf();
    RxlAssembler& Do();
    RxlAssembler& Until();
    RxlAssembler& LoopTop(); // where a while loop's condition starts
    RxlAssembler& While();
    RxlAssembler& EndWhile();
    RxlAssembler& Repeat();
    RxlAssembler& Next();
    RxlAssembler& Switch();
    RxlAssembler& Case(int32_t value);
    RxlAssembler& SwitchElse();
    RxlAssembler& EndSwitch();
    RxlAssembler& Resume(uint8_t values, uint8_t entries);
    // A variable area of scalars of the given storage types (each followed by its storage).
    RxlAssembler& DefVar(std::initializer_list<uint8_t> types);
    // An init block: entries {variable index, initial bytes}.
    RxlAssembler& Init(std::initializer_list<std::pair<int8_t, std::vector<uint8_t>>> entries);
    RxlAssembler& Proc(std::string_view name, int arguments, int results);
    RxlAssembler& Call(uint8_t procedure);

    const std::vector<uint8_t>& Code() const { return m_code; }
    size_t Size() const { return m_code.size(); }

private:
    void Patch(size_t at, size_t target); // the i16 at `at` jumps to target
    size_t Mark();
    size_t Pop();

    RxlKeywordTable m_table;
    std::vector<uint8_t> m_code;
    std::vector<size_t> m_marks;
    std::vector<std::vector<size_t>> m_caseLinks;
};

// One keyword table without add-in functions, shared by the tests that only read it.
const RxlKeywordTable& RxlTestKeywords();

// A chunk {i16 type, u16 length of the whole chunk, data}.
std::vector<uint8_t> RxlChunk(int16_t type, const std::vector<uint8_t>& data);

// Objects by number with their program chunks in an arena, as the interpreter sees a world.
class RxlTestWorld : public RxlEngineLink
{
public:
    struct Object
    {
        std::map<int, EAddr> subRecords;
        uint32_t state = 0;
        uint32_t flags = 0;
        uint16_t trigger = 0;
        int32_t firstChild = -1;
        int32_t nextSibling = -1;
    };

    // A world whose engine cells are blocks of the arena, zero-filled (the time warp at normal speed).
    explicit RxlTestWorld(EngineArena& arena);
    // Gives the cell blocks back, so that worlds made one after another on one arena do not fill it.
    ~RxlTestWorld() override;
    RxlTestWorld(const RxlTestWorld&) = delete;
    RxlTestWorld& operator=(const RxlTestWorld&) = delete;

    Object& Add(uint16_t number) { return m_objects[number]; }
    Object& At(uint16_t number) { return m_objects.at(number); }
    void Remove(uint16_t number) { m_objects.erase(number); }
    // Puts a program chunk (main program 6: code after the head; trigger 8 and event 9: a u16 mask first).
    EAddr SetProgram(uint16_t object, int kind, const std::vector<uint8_t>& code, uint16_t mask = 0);
    // The host bytes of a chunk, for looking at what programs left in their code.
    uint8_t* Bytes(EAddr chunk) { return m_arena.Host(chunk); }

    EAddr SubRecord(uint16_t object, int k) const override;
    int HighestSubRecord(uint16_t object) const override;
    uint32_t StateWord(uint16_t object) const override;
    uint32_t FlagsWord(uint16_t object) const override;
    void SetFlagsWord(uint16_t object, uint32_t flags) override;
    uint16_t TriggerWord(uint16_t object) const override;
    int32_t FirstChild(uint16_t object) const override;
    int32_t NextSibling(uint16_t object) const override;
    uint32_t FrameEventWord() const override { return eventWord; }
    uint32_t Random(uint32_t seed) override { return Quillomere::Random(m_random, seed); }
    void PumpMessages() override { ++pumps; }
    bool BreakKeysDown() const override { return breakKeys; }
    EAddr Cell(RxlCell cell) const override;
    uint32_t Milliseconds() const override { return milliseconds; }
    uint32_t FrameTimeMs() const override { return frameTimeMs; }
    std::string_view SystemMessage(int number) const override;
    RxlLanguageState& LanguageState() override { return language; }
    EAddr WindowRecord(int n, uint32_t& cb) const override;
    bool BitmapSize(int32_t n, int16_t& width, int16_t& height) const override;
    void RefreshViews() override { ++refreshes; }

    uint32_t eventWord = 0;
    int pumps = 0;
    bool breakKeys = false;
    uint32_t milliseconds = 100000;
    uint32_t frameTimeMs = 40;
    std::map<int, std::string> messages; // system messages by number
    std::map<RxlCell, EAddr> cells;
    std::map<int, std::pair<EAddr, uint32_t>> windows; // -1 the current window's record; room in bytes
    std::map<int32_t, std::pair<int16_t, int16_t>> bitmaps;
    int refreshes = 0;
    RxlLanguageState language;

private:
    EngineArena& m_arena;
    std::map<uint16_t, Object> m_objects;
    RandomState m_random;
    std::vector<EAddr> m_ownedCells;
};

} // namespace Quillomere
