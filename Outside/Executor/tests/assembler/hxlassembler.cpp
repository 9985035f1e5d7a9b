// A small HXL assembler for the executor's tests, fuzz seeds and benchmarks.
#include "Executor/tests/assembler/hxlassembler.h"

#include "Executor/tests/assembler/hxlnatives.h"

#include "Executor/codewalk.h"
#include "Executor/executorpoints.h"
#include "Executor/opcodes.h"

#include "Core/model/core.h"
#include "Core/model/poi.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"

#include <bit>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace Quillomere::Test
{

// Turns line-based HXL source into the typed values of three sections: code, data and publics.
// CvxAssembler cuts the source into lines and walks them twice, first to give labels their offsets
// and then to emit, so a label may be used ahead of its definition. Opcodes come from the
// registry, so a native must be registered before source that names it is assembled. The finished
// SvxAssembly can be written to an executable or flattened to bytes. Natives are registered and
// removed by raising points that are themselves found in the registry.
void TestNative(CvxExecutorState*) {}

int32_t RegisterNative(const std::string& strNameAtSignature)
{
    return RegisterNative(strNameAtSignature, NativeHandler(strNameAtSignature));
}

// Raises the register point with a filled record. The result stays -1 when the point isn't in the
// registry or leaves the opcode as it was.
int32_t RegisterNative(const std::string& strNameAtSignature, PvxNativeFunction pfnHandler)
{
    auto* pPoint = dynamic_cast<CvxExecutorRegisterPoint*>(
        CvxCore::Registry().Find(CvxString(ExecutorPaths::kRegister)));
    CvxExecutorRecord record;
    record.m_strName = CvxString(strNameAtSignature.c_str());
    record.m_pfnHandler = pfnHandler;
    int32_t opcode = -1;
    if (pPoint != nullptr)
        pPoint->Raise(record, opcode);
    return opcode;
}

int32_t RemoveNative(int32_t opcode)
{
    auto* pPoint =
        dynamic_cast<CvxExecutorRemovePoint*>(CvxCore::Registry().Find(CvxString(ExecutorPaths::kRemove)));
    // Stays 0 when there is no remove point to raise.
    int32_t iResult = 0;
    if (pPoint != nullptr)
        pPoint->Raise(opcode, iResult);
    return iResult;
}

// Replays the stored values into sections 1 to 3, which are aSections[0] to [2], and ends with
// section 5 selected. The bits are cast back to their own type first, so that the stream operator
// for that type is the one called.
void SvxAssembly::WriteTo(CvxExecutableInterface& executable) const
{
    executable.Rewind(nullptr);
    for (int32_t iSection = 1; iSection <= 3; ++iSection)
    {
        executable.SetSection(iSection, nullptr);
        for (const SvxStreamValue& value : aSections[iSection - 1])
        {
            switch (value.kind)
            {
            case SvxStreamValue::evxInt:
                executable << static_cast<int32_t>(static_cast<uint32_t>(value.uBits));
                break;
            case SvxStreamValue::evxFloat:
                executable << std::bit_cast<float>(static_cast<uint32_t>(value.uBits));
                break;
            case SvxStreamValue::evxDouble:
                executable << std::bit_cast<double>(value.uBits);
                break;
            case SvxStreamValue::evxUShort:
                executable << static_cast<uint16_t>(value.uBits);
                break;
            case SvxStreamValue::evxUChar:
                executable << static_cast<uint8_t>(value.uBits);
                break;
            }
        }
    }
    executable.SetSection(5, nullptr);
}

namespace
{

// The default stands for evxInt and evxFloat, both 4 bytes.
int32_t SizeOf(SvxStreamValue::EvxKind kind)
{
    switch (kind)
    {
    case SvxStreamValue::evxDouble:
        return 8;
    case SvxStreamValue::evxUShort:
        return 2;
    case SvxStreamValue::evxUChar:
        return 1;
    default:
        return 4;
    }
}

} // namespace

// iSection runs from 1 to 3. Bytes come out lowest first whatever the host's order: the int
// 0x01020304 gives 04 03 02 01.
std::vector<uint8_t> SvxAssembly::Bytes(int32_t iSection) const
{
    std::vector<uint8_t> ab;
    for (const SvxStreamValue& value : aSections[iSection - 1])
        for (int32_t k = 0; k < SizeOf(value.kind); ++k)
            ab.push_back(static_cast<uint8_t>(value.uBits >> (8 * k)));
    return ab;
}

namespace
{

// One source line after its comment is cut off. The label is kept without its colon, and the words
// are empty when a label stands alone. iLine counts from 1 and is used in error messages.
struct SvxLine
{
    int32_t iLine;
    std::string strLabel;
    std::vector<std::string> astrWords;
};

// Both passes move m_iWord and m_iByte by the same rules. A size counted in Place must equal what
// the emitting methods append, or every label after that spot resolves to the wrong offset.
class CvxAssembler
{
public:
    explicit CvxAssembler(const std::string& strSource) { Split(strSource); }

    // Place leaves the counters and m_fData at the end of the source, so they are reset before the
    // second walk. m_pAssembly points at the local result and is meant for use only while this
    // runs.
    SvxAssembly Run()
    {
        Place();
        SvxAssembly assembly;
        m_pAssembly = &assembly;
        m_fData = false;
        m_iWord = 0;
        m_iByte = 0;
        for (const SvxLine& line : m_aLines)
        {
            m_iLine = line.iLine;
            if (!line.astrWords.empty())
                Emit(line.astrWords);
        }
        return assembly;
    }

private:
    // The line number is the one the running pass last stored in m_iLine.
    [[noreturn]] void Fail(const std::string& strWhat) const
    {
        throw std::runtime_error("line " + std::to_string(m_iLine) + ": " + strWhat);
    }

    // A comment starts with '#' at the start of a line or after a blank; inside a word it is a type letter
    // ("@drop@(#)v").
    static size_t CommentStart(const std::string& strText)
    {
        for (size_t i = strText.find('#'); i != std::string::npos; i = strText.find('#', i + 1))
            if (i == 0 || strText[i - 1] == ' ' || strText[i - 1] == '\t')
                return i;
        return std::string::npos;
    }

    void Split(const std::string& strSource)
    {
        std::istringstream in(strSource);
        int32_t iLine = 0;
        for (std::string strText; std::getline(in, strText);)
        {
            ++iLine;
            // Without a comment CommentStart gives npos, and substr then keeps the whole line.
            strText = strText.substr(0, CommentStart(strText));
            std::istringstream words(strText);
            SvxLine line{iLine, {}, {}};
            for (std::string strWord; words >> strWord;)
            {
                // Only the first word can be a label, and its single colon must be its last
                // character: "loop:" is one, while ":" and "a:b:" stay ordinary words.
                if (line.astrWords.empty() && line.strLabel.empty() && strWord.size() > 1 &&
                    strWord.back() == ':' && strWord.find(':') == strWord.size() - 1)
                    line.strLabel = strWord.substr(0, strWord.size() - 1);
                else
                    line.astrWords.push_back(strWord);
            }
            // ".data" may share its line with the first data item.
            if (line.astrWords.size() > 1 && line.astrWords[0] == ".data")
            {
                // The line becomes two, so that later passes see ".data" alone. A label in front
                // goes with the ".data" half and is therefore placed before the switch to data.
                m_aLines.push_back({iLine, line.strLabel, {".data"}});
                line.strLabel.clear();
                line.astrWords.erase(line.astrWords.begin());
            }
            if (!line.strLabel.empty() || !line.astrWords.empty())
                m_aLines.push_back(line);
        }
    }

    // The opcode of an instruction name, read from the registry as a compiler reads it.
    int32_t Opcode(const std::string& strName) const
    {
        auto* pEntry = dynamic_cast<CvxRegistryName*>(
            CvxCore::Registry().Find(CvxString(ExecutorPaths::kOpcodePrefix) + CvxString(strName.c_str())));
        if (pEntry == nullptr)
            Fail("no opcode is registered for " + strName);
        return pEntry->ID();
    }

    // An entry in the registry is not enough: DescribeOpcode must know the number too, and for a
    // native that takes an active opcode table.
    const SvxInstruction& Shape(int32_t opcode) const
    {
        const SvxInstruction* p = DescribeOpcode(opcode);
        if (p == nullptr)
            Fail("opcode " + std::to_string(opcode) + " is not known");
        return *p;
    }

    // The size of a data item in bytes.
    int32_t DataSize(const std::vector<std::string>& w) const
    {
        const std::string& d = w[0];
        if (d == ".int")
            return 4;
        if (d == ".char")
            return 2;
        if (d == ".byte")
            return 1;
        if (d == ".double")
            return 8;
        // Two bytes per character and two for the closing zero: "ab" takes 6. The text is a single
        // word, since Split cuts at blanks.
        if (d == ".string")
            return 2 * static_cast<int32_t>(Arg(w, 1).size() + 1);
        if (d == ".align")
        {
            const int32_t a = static_cast<int32_t>(Number(Arg(w, 1)));
            // The padding depends on m_iByte, which must still stand at the start of the item. At
            // byte 6, ".align 4" needs (4 - 2) % 4 = 2 bytes; at byte 8 the outer remainder turns
            // 4 into 0.
            return a > 0 ? (a - m_iByte % a) % a : 0;
        }
        // An unknown item counts as nothing here; EmitData is what rejects it.
        return 0;
    }

    // Label offsets: code labels in words, data labels in bytes.
    void Place()
    {
        m_fData = false;
        m_iWord = 0;
        m_iByte = 0;
        for (const SvxLine& line : m_aLines)
        {
            m_iLine = line.iLine;
            if (!line.strLabel.empty())
            {
                // Code and data labels live in separate maps, so one name may appear once in each.
                // The section current at the label picks the map, and with it the unit of the
                // offset.
                std::map<std::string, int32_t>& labels = m_fData ? m_dataLabels : m_codeLabels;
                if (!labels.emplace(line.strLabel, m_fData ? m_iByte : m_iWord).second)
                    Fail("label " + line.strLabel + " is defined twice");
            }
            if (line.astrWords.empty())
                continue;
            const std::string& strFirst = line.astrWords[0];
            // Nothing switches back to code, so all instructions and ".word" items must come
            // before ".data". Only ".public" is accepted on either side.
            if (strFirst == ".data")
                m_fData = true;
            else if (strFirst == ".public")
                continue;
            else if (m_fData)
                m_iByte += DataSize(line.astrWords);
            else if (strFirst == ".word")
                m_iWord += 1;
            else
                m_iWord += 1 + Shape(Opcode(strFirst)).cOperandWords();
        }
    }

    // Index 0 is the item's own name, so operands start at 1.
    const std::string& Arg(const std::vector<std::string>& w, size_t i) const
    {
        if (i >= w.size())
            Fail("item " + w[0] + " lacks an operand");
        return w[i];
    }

    // Base 0 lets the prefix choose: "0x10" is 16 and "010" is 8. Anything left over after the
    // digits fails the line.
    int64_t Number(const std::string& s) const
    {
        char* pEnd = nullptr;
        const long long v = std::strtoll(s.c_str(), &pEnd, 0);
        if (pEnd == s.c_str() || *pEnd != '\0')
            Fail("'" + s + "' is not a number");
        return v;
    }

    double Real(const std::string& s) const
    {
        char* pEnd = nullptr;
        const double d = std::strtod(s.c_str(), &pEnd);
        if (pEnd == s.c_str() || *pEnd != '\0')
            Fail("'" + s + "' is not a number");
        return d;
    }

    int32_t Label(const std::map<std::string, int32_t>& labels, const std::string& strName) const
    {
        const auto it = labels.find(strName);
        if (it == labels.end())
            Fail("label " + strName + " is not defined");
        return it->second;
    }

    // The type is part of the look-up as well as the name. Going through CreateOrFind means that
    // assembling can add symbols to the registry.
    static int32_t Symbol(const std::string& strName, const std::string& strType)
    {
        return CvxRegistrySymbol::CreateOrFind(CvxString(strName.c_str()), CvxString(strType.c_str()),
                                               nullptr, nullptr)
            ->ID();
    }

    // An operand's words: a label's displacement from the word after the operand, a data label, a symbol,
    // or a number of the operand's kind.
    void Operand(EvxOperand kind, const std::string& s, std::vector<SvxStreamValue>& code)
    {
        // m_iWord still stands at the instruction's first word, and code holds the opcode word and
        // the operands before this one. For an instruction at word 10, its first operand is at 11,
        // so a label at word 20 gives 20 - 12 = 8.
        int32_t iAt = m_iWord;
        for (const SvxStreamValue& value : code)
            iAt += value.kind == SvxStreamValue::evxDouble ? 2 : 1;
        // Keeps the low 32 bits, so -1 and 0xFFFFFFFF make the same word.
        auto word = [&](int64_t v) { code.push_back({SvxStreamValue::evxInt, static_cast<uint32_t>(v)}); };
        // The prefix is looked at before the operand's kind; the kind matters only for plain
        // numbers.
        if (s[0] == '@')
            word(Label(m_codeLabels, s.substr(1)) - (iAt + 1));
        else if (s[0] == '$')
            word(Label(m_dataLabels, s.substr(1)));
        else if (s[0] == '%')
        {
            // The first colon ends the name: "%sum:(i,i)i" is the symbol "sum" of type "(i,i)i".
            const size_t iColon = s.find(':');
            if (iColon == std::string::npos)
                Fail("symbol " + s + " lacks its type");
            word(Symbol(s.substr(1, iColon - 1), s.substr(iColon + 1)));
        }
        else if (kind == evxOperandFloat)
            code.push_back({SvxStreamValue::evxFloat, std::bit_cast<uint32_t>(static_cast<float>(Real(s)))});
        else if (kind == evxOperandDouble)
            code.push_back({SvxStreamValue::evxDouble, std::bit_cast<uint64_t>(Real(s))});
        else
            word(Number(s));
    }

    void EmitInstruction(const std::vector<std::string>& w)
    {
        const int32_t opcode = Opcode(w[0]);
        const SvxInstruction& shape = Shape(opcode);
        std::vector<std::string> astrOperands(w.begin() + 1, w.end());
        int64_t iAdjust = 0;
        // An optional last word, taken off before the operands are counted. Its value goes into
        // the top byte of the instruction word, above the 24-bit opcode: "adjust=-4" becomes
        // 0xFC000000 before the opcode is put in.
        if (!astrOperands.empty() && astrOperands.back().rfind("adjust=", 0) == 0)
        {
            iAdjust = Number(astrOperands.back().substr(7));
            astrOperands.pop_back();
        }
        // This check also keeps astrOperands[k] within range in the loop below.
        if (static_cast<int32_t>(astrOperands.size()) != shape.cOperands())
            Fail(w[0] + " takes " + std::to_string(shape.cOperands()) + " operands");
        std::vector<SvxStreamValue> code;
        code.push_back({SvxStreamValue::evxInt, static_cast<uint32_t>(HXLWord::WithOpcode(
                                                    static_cast<int32_t>(iAdjust << 24), opcode))});
        for (int32_t k = 0; k < shape.cOperands(); ++k)
            Operand(shape.aeOperands[k], astrOperands[k], code);
        // Advanced only after all operands are built, because Operand measures displacements from
        // the instruction's start. A double takes two words, as in Operand.
        for (const SvxStreamValue& value : code)
            m_iWord += value.kind == SvxStreamValue::evxDouble ? 2 : 1;
        std::vector<SvxStreamValue>& section = m_pAssembly->aSections[0];
        section.insert(section.end(), code.begin(), code.end());
    }

    void EmitData(const std::vector<std::string>& w)
    {
        std::vector<SvxStreamValue>& data = m_pAssembly->aSections[1];
        const std::string& d = w[0];
        // Taken before anything is appended, while m_iByte is still the item's start, as the
        // padding of ".align" requires.
        const int32_t cBytes = DataSize(w);
        if (d == ".int")
        {
            const std::string& s = Arg(w, 1);
            // "@end-@start" stores the distance between two code labels in words: 10 and 4 give 6.
            // A lone "@label" has no such form and fails as a number.
            const size_t iMinus = s.find("-@");
            const int64_t v =
                s[0] == '@' && iMinus != std::string::npos
                    ? Label(m_codeLabels, s.substr(1, iMinus - 1)) - Label(m_codeLabels, s.substr(iMinus + 2))
                    : Number(s);
            data.push_back({SvxStreamValue::evxInt, static_cast<uint32_t>(v)});
        }
        else if (d == ".char")
            data.push_back({SvxStreamValue::evxUShort, static_cast<uint16_t>(Number(Arg(w, 1)))});
        else if (d == ".byte")
            data.push_back({SvxStreamValue::evxUChar, static_cast<uint8_t>(Number(Arg(w, 1)))});
        else if (d == ".double")
            data.push_back({SvxStreamValue::evxDouble, std::bit_cast<uint64_t>(Real(Arg(w, 1)))});
        else if (d == ".string")
        {
            // Going through uint8_t stops sign extension: a byte 0xE9 becomes 0x00E9, not 0xFFE9.
            for (char c : Arg(w, 1))
                data.push_back({SvxStreamValue::evxUShort, static_cast<uint8_t>(c)});
            data.push_back({SvxStreamValue::evxUShort, 0});
        }
        else if (d == ".align")
            for (int32_t i = 0; i < cBytes; ++i)
                data.push_back({SvxStreamValue::evxUChar, 0});
        else
            Fail("unknown data item " + d);
        // The same size Place added, which keeps data labels in step.
        m_iByte += cBytes;
    }

    // Takes ".public name type label", or ".public - label" for an entry without a symbol, whose
    // ID is then -1. It appends a pair, symbol ID and offset, in source order.
    void EmitPublic(const std::vector<std::string>& w)
    {
        const bool fUnpublished = Arg(w, 1) == "-";
        const std::string& strLabel = Arg(w, fUnpublished ? 2 : 3);
        const int32_t idSymbol = fUnpublished ? -1 : Symbol(w[1], Arg(w, 2));
        // A code label wins when both maps hold the name. The offset is in words for code and in
        // bytes for data.
        const int32_t iOffset =
            m_codeLabels.count(strLabel) != 0 ? Label(m_codeLabels, strLabel) : Label(m_dataLabels, strLabel);
        std::vector<SvxStreamValue>& publics = m_pAssembly->aSections[2];
        publics.push_back({SvxStreamValue::evxInt, static_cast<uint32_t>(idSymbol)});
        publics.push_back({SvxStreamValue::evxInt, static_cast<uint32_t>(iOffset)});
    }

    // The order of these tests matches Place: ".public" is handled before the data check, so it
    // never counts as a data item.
    void Emit(const std::vector<std::string>& w)
    {
        if (w[0] == ".data")
            m_fData = true;
        else if (w[0] == ".public")
            EmitPublic(w);
        else if (m_fData)
            EmitData(w);
        else if (w[0] == ".word")
        {
            m_pAssembly->aSections[0].push_back(
                {SvxStreamValue::evxInt, static_cast<uint32_t>(Number(Arg(w, 1)))});
            m_iWord += 1;
        }
        else
            EmitInstruction(w);
    }

    std::vector<SvxLine> m_aLines;
    // Filled by Place and only read while emitting; code offsets are in words, data offsets in
    // bytes.
    std::map<std::string, int32_t> m_codeLabels;
    std::map<std::string, int32_t> m_dataLabels;
    SvxAssembly* m_pAssembly = nullptr;
    bool m_fData = false;
    // The next free word of the code section, or during an instruction the word it starts at.
    int32_t m_iWord = 0;
    int32_t m_iByte = 0;
    int32_t m_iLine = 0;
};

} // namespace

// A fresh assembler per call, so labels don't carry over from one source to the next. Source that
// can't be assembled ends in a std::runtime_error that names the line.
SvxAssembly Assemble(const std::string& strSource)
{
    return CvxAssembler(strSource).Run();
}

} // namespace Quillomere::Test
