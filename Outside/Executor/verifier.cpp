// Verification of compiled code.
#include "Executor/verifier.h"

#include "Executor/codewalk.h"
#include "Executor/opcodes.h"
#include "Executor/symbols.h"

#include "Core/script/executor.h"

#include <string>
#include <vector>

namespace Quillomere
{

namespace
{

// The 64-bit parameter lets computed jump targets and byte offsets be printed without being
// narrowed first.
std::string Text(int64_t i)
{
    return std::to_string(i);
}

// "the jmp at word 3"
std::string Where(const SvxDecoded& d)
{
    return std::string("the ") + d.pInstruction->pszName + " at word " + Text(d.iOffset);
}

std::string FunctionAt(int32_t iHeader)
{
    return "the function at word " + Text(iHeader);
}

// One verification of one image, good for a single Run. The checks fill the layout as they go, and
// the first that fails stores its reason and stops the rest, which can leave the layout half
// built; Verify clears it then. The object keeps a reference to the image and raw pointers into
// its arrays, so the image must stay alive and unchanged while it is in use.
class CvxVerification
{
public:
    CvxVerification(const SvxCodeImage& image, SvxCodeLayout& layout)
        : m_image(image), m_layout(layout), m_piCode(image.aiCode.Data()), m_cWords(image.aiCode.Count()),
          m_pbData(image.abData.Data()), m_cData(image.cDataBytes)
    {
    }

    bool Run()
    {
        // The order matters, because each step relies on what earlier ones proved. CheckSizes ties
        // the stated data size to the bytes held, so tables can be read; Decode marks the
        // instruction starts; CheckInstructions bounds the operands and switch tables;
        // TraceFunctions follows control over them and fills in the functions; CheckPublics then
        // asks the layout which offsets are function headers.
        return CheckSizes() && Decode() && CheckInstructions() && TraceFunctions() && CheckPublics();
    }
    const std::string& Reason() const noexcept { return m_strReason; }

private:
    // Returning false lets a check report and leave in one statement, "return Fail(...)".
    bool Fail(const std::string& strReason)
    {
        m_strReason = strReason;
        return false;
    }

    // --- sizes ---------------------------------------------------------------------------------------------

    bool CheckSizes()
    {
        if (m_cWords > HXLLimits::kMaxCodeWords)
            return Fail("the code holds " + Text(m_cWords) + " words, more than " +
                        Text(HXLLimits::kMaxCodeWords));
        // The size is bounded before it is turned into words, so the multiplication below works on
        // a value of known range.
        if (m_cData < 0 || m_cData > HXLLimits::kMaxDataBytes)
            return Fail("the static data size " + Text(m_cData) + " lies outside 0 to " +
                        Text(HXLLimits::kMaxDataBytes));
        const int32_t cHeld = m_image.abData.Count();
        const int32_t cNeeded = SvxCodeImage::DataWords(m_cData) * 4;
        // Data is stored in whole four-byte words, so the array must hold exactly that padded
        // size. Later checks compare offsets with m_cData alone and rely on the bytes being there.
        if (cHeld < cNeeded)
            return Fail("the static data holds " + Text(cHeld) + " of its " + Text(m_cData) + " bytes");
        if (cHeld > cNeeded)
            return Fail("the static data holds " + Text(cHeld) + " bytes, more than its " + Text(m_cData));
        const int32_t cPublics = m_image.aiPublics.Count();
        if (cPublics > HXLLimits::kMaxPublicWords)
            return Fail("the public table holds " + Text(cPublics) + " words, more than " +
                        Text(HXLLimits::kMaxPublicWords));
        // An entry is a pair of symbol ID and offset. CheckPublics halves the count and reads both
        // words of each pair without checking again.
        if (cPublics % 2 != 0)
            return Fail("the public table holds " + Text(cPublics) + " words, not whole entries");
        return true;
    }

    // --- the linear decode ---------------------------------------------------------------------------------

    // One walk marks where each instruction starts with its description: the later checks decode an
    // instruction again from that in place, which costs less than keeping every decoded instruction.
    bool Decode()
    {
        // Operand words keep their null, which is how later checks tell an instruction start from
        // the middle of one. For "function 0 0" at word 0, slot 0 gets the description and slots 1
        // and 2 stay null.
        m_apInstructions.assign(static_cast<size_t>(m_cWords), nullptr);
        IvxInstructions walk(m_piCode, m_cWords);
        for (SvxDecoded d; walk.Next(d);)
        {
            m_apInstructions[d.iOffset] = d.pInstruction;
            // The walk moves forward through the code, so the headers are collected in ascending
            // order, and a position in this list is the function's index in the layout.
            if (d.pInstruction->flow == evxFlowHeader)
                m_aiHeaders.push_back(d.iOffset);
        }
        // After a fault, the walk's offset is the word of the instruction it could not decode, and
        // both messages name that word.
        const int32_t iAt = walk.Offset();
        switch (walk.Fault())
        {
        case IvxInstructions::evxFaultUnknownOpcode:
            return Fail("unknown opcode " + Text(HXLWord::Opcode(m_piCode[iAt])) + " at word " + Text(iAt));
        case IvxInstructions::evxFaultTruncated:
            // A truncated instruction has a known opcode, since an unknown one is the other fault,
            // so its description can be looked up and used directly.
            return Fail("the operands of the " +
                        std::string(DescribeOpcode(HXLWord::Opcode(m_piCode[iAt]))->pszName) + " at word " +
                        Text(iAt) + " run past the end of the code");
        default:
            return true;
        }
    }

    // The description of the instruction that starts at the word, or null.
    const SvxInstruction* InstructionAt(int64_t iWord) const
    {
        // The index is 64 bits wide so that a target computed from a huge operand is compared as
        // it is and found outside, not wrapped into the code.
        return iWord >= 0 && iWord < m_cWords ? m_apInstructions[iWord] : nullptr;
    }
    // The instruction that starts at the word, which must be one.
    SvxDecoded DecodedAt(int32_t iWord) const
    {
        SvxDecoded d;
        d.iOffset = iWord;
        d.iWord = m_piCode[iWord];
        d.pInstruction = m_apInstructions[iWord];
        d.piCode = m_piCode;
        return d;
    }
    bool IsHeader(int64_t iWord) const
    {
        // Any word number may be asked about: one outside the code or inside an instruction has no
        // description and gives false.
        const SvxInstruction* p = InstructionAt(iWord);
        return p != nullptr && p->flow == evxFlowHeader;
    }

    // --- operands ------------------------------------------------------------------------------------------

    bool CheckInstructions()
    {
        // This pass covers the instructions in address order, whether or not control reaches them.
        // Operands are taken in order too, so a header's stack depth is bounded before its
        // automatic space is compared with it.
        for (int32_t i = 0; i < m_cWords; ++i)
        {
            if (m_apInstructions[i] == nullptr)
                continue;
            const SvxDecoded d = DecodedAt(i);
            for (int32_t k = 0; k < d.pInstruction->cOperands(); ++k)
                if (!CheckOperand(d, k))
                    return false;
        }
        return true;
    }

    // A jump or switch target: an instruction start that is not a header.
    bool CheckTarget(const SvxDecoded& d, int64_t iTarget)
    {
        // The range test must come first, as the table is indexed directly below. Callers narrow
        // the target to 32 bits once this check has passed, which loses nothing because it is then
        // below m_cWords.
        if (iTarget < 0 || iTarget >= m_cWords)
            return Fail(Where(d) + " leads to word " + Text(iTarget) + ", outside the code");
        if (m_apInstructions[iTarget] == nullptr)
        {
            // Steps back to the instruction that covers the word, for the message. The search ends
            // at word 0 at the latest, since the decode began there and word 0 holds an
            // instruction. A jump to word 6 within a push_D at word 5 is reported as inside word
            // 5.
            int64_t iStart = iTarget;
            while (m_apInstructions[iStart] == nullptr)
                --iStart;
            return Fail(Where(d) + " leads to word " + Text(iTarget) + ", inside the " +
                        InstructionAt(iStart)->pszName + " at word " + Text(iStart));
        }
        // A function is entered by a call, so a jump to a header is refused even when it is the
        // header of the function that holds the jump.
        if (IsHeader(iTarget))
            return Fail(Where(d) + " leads to the header of " + FunctionAt(static_cast<int32_t>(iTarget)));
        return true;
    }

    // A span of static data [iOffset, iOffset + cBytes).
    bool CheckStatic(const SvxDecoded& d, int64_t iOffset, int64_t cBytes, const char* pszWhat)
    {
        // The sum is taken in 64 bits, so an offset near the 32-bit limit cannot wrap back into
        // range. With 6 bytes of data, a two-byte span at byte 5 would end at 7 and is refused.
        if (iOffset < 0 || iOffset + cBytes > m_cData)
            return Fail(Where(d) + " names " + pszWhat + " at byte " + Text(iOffset) + ", outside the " +
                        Text(m_cData) + " bytes of static data");
        return true;
    }

    bool CheckRange(const SvxDecoded& d, int64_t iValue, int64_t iLow, int64_t iHigh, const char* pszWhat)
    {
        // Both bounds are allowed values: with 0 to 15, a matrix element of 15 passes and 16 is
        // refused.
        if (iValue < iLow || iValue > iHigh)
            return Fail(Where(d) + " gives " + pszWhat + " " + Text(iValue) + ", outside " + Text(iLow) +
                        " to " + Text(iHigh));
        return true;
    }

    // Reads four bytes without a bounds check, so the caller must have checked the span first, as
    // SwitchTargets does for its table.
    int32_t DataInt(int64_t iOffset) const { return ReadLittleEndian32(m_pbData + iOffset); }

    // The targets of a switch (the default first), from its table in static data; false when the table does
    // not lie whole inside the static data.
    bool SwitchTargets(const SvxDecoded& d, std::vector<int64_t>& aiTargets)
    {
        const bool fCompare = d.OperandKind(0) == evxOperandCompareTable;
        const int64_t iTable = d.Int(0);
        // compare list: count, default, then (value, offset) per case; jump table: count, smallest value,
        // default, then one offset per value.
        const int64_t cHead = fCompare ? 8 : 12;
        // A compare entry is a value and an offset, eight bytes; a jump table entry is an offset
        // alone, four bytes.
        const int64_t cEntry = fCompare ? 8 : 4;
        const char* pszTable = fCompare ? "a compare list" : "a jump table";
        // The count lies in the head of the table, so the head must be inside the data before the
        // count can be read.
        if (!CheckStatic(d, iTable, cHead, pszTable))
            return false;
        const int64_t cEntries = DataInt(iTable);
        if (cEntries < 0)
            return Fail(Where(d) + " names " + pszTable + " of " + Text(cEntries) + " entries");
        // The product is 64 bits wide, so a large count cannot wrap to a small size. A compare
        // list of 3 entries at byte 4 ends at 4 + 8 + 3 * 8 = 36, which is past 20 bytes of data.
        if (iTable + cHead + cEntries * cEntry > m_cData)
            return Fail(Where(d) + " names " + pszTable + " of " + Text(cEntries) + " entries at byte " +
                        Text(iTable) + ", which ends past the " + Text(m_cData) + " bytes of static data");
        // Table offsets count from the word after the switch, as jump operands do. For a two-word
        // switch at word 4 the base is 6, so a stored offset of 1 leads to word 7.
        const int64_t iBase = d.iOffset + d.cWords();
        aiTargets.clear();
        // The default is the last word of the head in both layouts: byte 4 of a compare list, byte
        // 8 of a jump table.
        aiTargets.push_back(iBase + DataInt(iTable + cHead - 4));
        // In a compare list the offset follows the case value, hence the 4 bytes skipped in each
        // entry.
        for (int64_t i = 0; i < cEntries; ++i)
            aiTargets.push_back(iBase + DataInt(iTable + cHead + i * cEntry + (fCompare ? 4 : 0)));
        return true;
    }

    bool CheckOperand(const SvxDecoded& d, int32_t k)
    {
        // Checks one operand by its kind, using nothing but the instruction and the image. Limits
        // that depend on the function around the instruction are left to CheckFrame.
        const int64_t v = d.Int(k);
        switch (d.OperandKind(k))
        {
        case evxOperandJump:
            // Checked where control reaches it: a jump that nothing reaches may lead to the end of its
            // function, as the jump over an else branch does after a then branch that returns.
            return true;
        // Unlike a jump, a call is checked even where nothing reaches it.
        case evxOperandCall:
            if (!IsHeader(d.Target(k)))
                return Fail(Where(d) + " leads to word " + Text(d.Target(k)) +
                            ", which is no function header");
            return true;
        case evxOperandCompareTable:
        case evxOperandJumpTable:
        {
            // This settles that the table can be read whole. The targets are dropped here, and
            // TraceFunction checks them when control arrives at the switch.
            std::vector<int64_t> aiTargets;
            return SwitchTargets(d, aiTargets);
        }
        case evxOperandStatic:
            return CheckStatic(d, v, 0, "a static variable");
        case evxOperandString:
            return CheckStatic(d, v, 2, "a string");
        case evxOperandPath:
            return CheckStatic(d, v, 4, "a property path");
        case evxOperandSlot:
            return CheckStatic(d, v, 4, "an index slot");
        case evxOperandSymbol:
            if (m_symbols.Find(static_cast<int32_t>(v)) == nullptr)
                return Fail(Where(d) + " names public symbol " + Text(v) +
                            ", which the registry does not hold");
            return true;
        case evxOperandBytes:
            return CheckRange(d, v, 0, HXLLimits::kMaxStackBytes, "a byte count");
        case evxOperandMaxStack:
            return CheckRange(d, v, 0, HXLLimits::kMaxStackBytes, "a largest stack depth");
        case evxOperandAutoSpace:
            // Automatic variables count towards the function's largest stack depth, so they cannot
            // exceed it: "function 4 8" asks for 8 bytes in a depth of 4 and is refused. Operand 0
            // is that depth.
            if (v < 0 || v > d.Int(0))
                return Fail(Where(d) + " gives " + Text(v) +
                            " bytes of automatic variables, outside its largest " + "stack depth of " +
                            Text(d.Int(0)));
            return true;
        case evxOperandArgumentSpace:
            // Comes before the range check, so 6 is reported as not whole words, while -4 passes
            // this test and is refused by the range.
            if (v % 4 != 0)
                return Fail(Where(d) + " gives an argument space of " + Text(v) + " bytes, not whole words");
            return CheckRange(d, v, 0, HXLLimits::kMaxStackBytes, "an argument space");
        case evxOperandMemberOffset:
            return CheckRange(d, v, 0, HXLLimits::kMaxDataBytes, "a member offset");
        case evxOperandMatrixElement:
            return CheckRange(d, v, 0, 15, "a matrix element");
        // Operands of the argument and autovar kinds end up here as well. Their limits depend on
        // the function that contains them, so CheckFrame tests them once that function has been
        // traced.
        default:
            // Values, and IDs the executor resolves (and checks) when the instruction runs.
            return true;
        }
    }

    // --- functions -----------------------------------------------------------------------------------------

    bool TraceFunctions()
    {
        // The owner table has one entry per code word: a mark for words inside an instruction,
        // another for instructions that no function has claimed, or the index of the function that
        // reaches the word. Instructions nothing reaches keep the second mark.
        m_layout.aiOwner.SetCount(m_cWords);
        int32_t* piOwner = m_layout.aiOwner.Data();
        for (int32_t i = 0; i < m_cWords; ++i)
            piOwner[i] =
                m_apInstructions[i] == nullptr ? SvxCodeLayout::kNoInstruction : SvxCodeLayout::kNoFunction;
        // The list gets its full size before the first trace, because TraceFunction holds a
        // reference to its element while it works and reads the elements of earlier functions for
        // messages.
        m_layout.aFunctions.SetCount(static_cast<int32_t>(m_aiHeaders.size()));
        for (int32_t k = 0; k < static_cast<int32_t>(m_aiHeaders.size()); ++k)
        {
            // The header is claimed here and not by the walk, which starts at the instruction
            // after it and cannot come back, since jumps and fall-through to a header are refused.
            piOwner[m_aiHeaders[k]] = k;
            if (!TraceFunction(k))
                return false;
        }
        return true;
    }

    // Where control goes on from d when it does not jump: the next instruction, which must be one of the
    // body.
    bool FallThrough(int32_t iHeader, const SvxDecoded& d, std::vector<int32_t>& aiPending)
    {
        // The header itself also passes through here, so a function without a body, such as a lone
        // "function 0 0", is refused as running off the end after word 0.
        const int32_t iNext = d.iOffset + d.cWords();
        if (iNext >= m_cWords)
            return Fail(FunctionAt(iHeader) + " runs off the end of the code after word " + Text(d.iOffset));
        if (IsHeader(iNext))
            return Fail(FunctionAt(iHeader) + " runs into " + FunctionAt(iNext));
        aiPending.push_back(iNext);
        return true;
    }

    bool TraceFunction(int32_t k)
    {
        // Follows control from the header with a list of words still to visit, claiming each
        // instruction reached for function k. Argument and autovar offsets are checked after the
        // walk, because the size of the argument block is known only when the returns have been
        // seen.
        SvxFunctionLayout& function = m_layout.aFunctions.Data()[k];
        const SvxDecoded header = DecodedAt(m_aiHeaders[k]);
        function.iHeader = header.iOffset;
        function.cMaxStack = header.Int(0);
        function.cAutoSpace = header.Int(1);
        int32_t* piOwner = m_layout.aiOwner.Data();
        bool fReturns = false;
        // The lists of the walk are the verification's, emptied for each function: a program of many small
        // functions would otherwise allocate them anew for every one.
        std::vector<int32_t>& aiPending = m_aiPending;
        std::vector<int32_t>& aiBody = m_aiBody;
        std::vector<int64_t>& aiTargets = m_aiTargets;
        aiPending.clear();
        aiBody.clear();
        if (!FallThrough(function.iHeader, header, aiPending))
            return false;
        while (!aiPending.empty())
        {
            const int32_t iWord = aiPending.back();
            aiPending.pop_back();
            // Loops and joined branches lead to the same word more than once. Skipping a claimed
            // word makes the walk end, as an instruction is handled at most once per function.
            if (piOwner[iWord] == k)
                continue;
            // Non-negative entries are function indexes, so this word already belongs to an
            // earlier function. Functions are traced in address order, which makes the later one
            // the one reported: a function at word 5 that falls into word 8, already reached by a
            // jump from the function at word 0, gets the blame.
            if (piOwner[iWord] >= 0)
                return Fail(FunctionAt(function.iHeader) + " reaches word " + Text(iWord) + " of " +
                            FunctionAt(m_layout.aFunctions.Data()[piOwner[iWord]].iHeader));
            piOwner[iWord] = k;
            aiBody.push_back(iWord);
            const SvxDecoded d = DecodedAt(iWord);
            switch (d.pInstruction->flow)
            {
            case evxFlowBranch:
                // The target must be checked before it is pushed, because the loop uses a popped
                // word as an index without testing it.
                if (!CheckTarget(d, d.Target(0)))
                    return false;
                aiPending.push_back(static_cast<int32_t>(d.Target(0)));
                // The next instruction is pushed after the target and so is visited first. This
                // decides which fault is reported when there are several, and the order of the two
                // sizes in the message about differing returns.
                if (!FallThrough(function.iHeader, d, aiPending))
                    return false;
                break;
            case evxFlowGoto:
                if (!CheckTarget(d, d.Target(0)))
                    return false;
                aiPending.push_back(static_cast<int32_t>(d.Target(0)));
                break;
            case evxFlowSwitch:
                // The result can be ignored: CheckInstructions has already accepted this same
                // table, and the data has not changed since. Several cases may share a target, as
                // repeats are skipped when popped.
                SwitchTargets(d, aiTargets);
                for (int64_t iTarget : aiTargets)
                {
                    if (!CheckTarget(d, iTarget))
                        return false;
                    aiPending.push_back(static_cast<int32_t>(iTarget));
                }
                break;
            case evxFlowReturn:
                // All returns that control reaches must give the same argument space, since the
                // function has a single argument block. After "return 4 4", a "return 8 4" in
                // another branch is refused with 4 and 8 bytes.
                if (fReturns && d.Int(0) != function.cArgumentSpace)
                    return Fail(FunctionAt(function.iHeader) + " returns with argument spaces of " +
                                Text(function.cArgumentSpace) + " and " + Text(d.Int(0)) + " bytes");
                fReturns = true;
                function.cArgumentSpace = d.Int(0);
                break;
            case evxFlowStop:
                break;
            default:
                if (!FallThrough(function.iHeader, d, aiPending))
                    return false;
                break;
            }
        }
        // A function that never returns names no argument block: it has the block its arguments reach, so
        // that an endless loop may read its arguments.
        if (!fReturns)
            function.cArgumentSpace = ReachedArgumentSpace(aiBody);
        for (int32_t iWord : aiBody)
            if (!CheckFrame(DecodedAt(iWord), function))
                return false;
        return true;
    }

    // The whole words from the lowest argument the instructions name up to the linkage, within the stack.
    int32_t ReachedArgumentSpace(const std::vector<int32_t>& aiBody)
    {
        int64_t cSpace = 0;
        for (int32_t iWord : aiBody)
        {
            const SvxDecoded d = DecodedAt(iWord);
            // Arguments lie below the linkage, so its bytes are taken off the distance. With 20
            // linkage bytes, offset -28 needs 8 bytes. Offset -8 gives -12, which the maximum with
            // 0 discards, and CheckFrame then refuses it as lying in the linkage.
            if (d.OperandKind(0) == evxOperandArgument)
                cSpace = std::max<int64_t>(cSpace, -d.Int(0) - HXLLimits::kLinkageBytes);
        }
        // Rounds up to whole words, so 6 bytes become 8. The cap means that an argument further
        // down than the stack limit stays outside the block, and CheckFrame refuses it.
        return static_cast<int32_t>(std::min<int64_t>((cSpace + 3) / 4 * 4, HXLLimits::kMaxStackBytes));
    }

    bool CheckFrame(const SvxDecoded& d, const SvxFunctionLayout& function)
    {
        const EvxOperand kind = d.OperandKind(0);
        const int64_t v = d.Int(0);
        // Valid argument offsets run from the bottom of the block up to just below the linkage.
        // With 8 argument bytes and 20 linkage bytes that is -28 to -21, so both -32 and -8 are
        // refused.
        if (kind == evxOperandArgument &&
            (v < -static_cast<int64_t>(function.cArgumentSpace) - HXLLimits::kLinkageBytes ||
             v >= -HXLLimits::kLinkageBytes))
            return Fail(Where(d) + " names frame offset " + Text(v) + ", outside the " +
                        Text(function.cArgumentSpace) + "-byte argument block of " +
                        FunctionAt(function.iHeader) + " below its " + Text(HXLLimits::kLinkageBytes) +
                        " linkage bytes");
        // Automatic variables count upwards from frame offset 0, so with 4 bytes the offset 4 is
        // already outside.
        if (kind == evxOperandAutoVar && (v < 0 || v >= function.cAutoSpace))
            return Fail(Where(d) + " names frame offset " + Text(v) + ", outside the " +
                        Text(function.cAutoSpace) + " bytes of automatic variables of " +
                        FunctionAt(function.iHeader));
        return true;
    }

    // --- the public table ----------------------------------------------------------------------------------

    bool CheckPublics()
    {
        const int32_t cEntries = m_image.aiPublics.Count() / 2;
        m_layout.aPublics.SetCount(cEntries);
        for (int32_t i = 0; i < cEntries; ++i)
        {
            SvxPublicLayout& entry = m_layout.aPublics.Data()[i];
            entry.idSymbol = m_image.aiPublics.Data()[2 * i];
            entry.iOffset = m_image.aiPublics.Data()[2 * i + 1];
            const std::string strEntry = "public entry " + Text(i);
            // This is the layout's lookup, which gives a function index or a negative number, not
            // the helper above that builds the message text.
            const bool fHeader = m_layout.FunctionAt(entry.iOffset) >= 0;
            // An ID of -1 marks an entry without a symbol. Nothing then tells code from data, so
            // the offset may be either a function header or a byte of static data.
            if (entry.idSymbol == -1)
            {
                entry.kind = SvxPublicLayout::evxUnpublished;
                if (!fHeader && (entry.iOffset < 0 || entry.iOffset >= m_cData))
                    return Fail(strEntry + " (unpublished) has offset " + Text(entry.iOffset) +
                                ", neither a function header nor static data");
                continue;
            }
            const CvxSymbolIndex::SvxSymbol* pSymbol = m_symbols.Find(entry.idSymbol);
            if (pSymbol == nullptr)
                return Fail(strEntry + " names public symbol " + Text(entry.idSymbol) +
                            ", which the registry does not hold");
            const std::string strSymbol = pSymbol->strName.Latin1() + " " + pSymbol->strType.Latin1();
            // The symbol's type decides how the offset is read: as a word of the code for a
            // function, as a byte of static data for a variable.
            if (pSymbol->IsFunction())
            {
                entry.kind = SvxPublicLayout::evxFunction;
                if (!fHeader)
                    return Fail(strEntry + " (" + strSymbol + ") has offset " + Text(entry.iOffset) +
                                ", which is no function header");
                continue;
            }
            entry.kind = SvxPublicLayout::evxVariable;
            const int32_t cBytes = CvxSignature::TypeBytes(pSymbol->strType, 0, nullptr);
            // A type for which no positive size is known is recorded as 0 bytes.
            entry.cBytes = cBytes > 0 ? cBytes : 0;
            entry.fHandle = entry.cBytes == 4 && HoldsHandle(pSymbol->strType);
            // Widened before adding, so a large offset cannot overflow. A variable of type d takes
            // 8 bytes, so at byte 4 it ends at 12 and does not fit in 8 bytes of data.
            const int64_t iEnd = static_cast<int64_t>(entry.iOffset) + entry.cBytes;
            if (entry.iOffset < 0 || iEnd > m_cData)
                return Fail(strEntry + " (" + strSymbol + ") has offset " + Text(entry.iOffset) +
                            ", outside the " + Text(m_cData) + " bytes of static data");
        }
        return true;
    }

    const SvxCodeImage& m_image;
    SvxCodeLayout& m_layout;
    const int32_t* m_piCode;
    int32_t m_cWords;
    const uint8_t* m_pbData;
    int32_t m_cData;
    std::string m_strReason;
    // Per code word: the description of the instruction that starts there, or null.
    std::vector<const SvxInstruction*> m_apInstructions;
    // The word of each function header in ascending order; index k here is function k in the
    // layout and in the owner table.
    std::vector<int32_t> m_aiHeaders;
    // TraceFunction's words to visit, the body it found and a switch's targets.
    std::vector<int32_t> m_aiPending;
    std::vector<int32_t> m_aiBody;
    std::vector<int64_t> m_aiTargets;
    // Symbol operands and public entries are looked up in this same index, so both are judged by
    // one view of the registry.
    CvxSymbolIndex m_symbols;
};

} // namespace

bool CvxCodeVerifier::Verify(const SvxCodeImage& image, SvxCodeLayout& layout, CvxString& strReason)
{
    // Cleared at the start so that nothing from an earlier image remains, and again on failure,
    // because the checks may have filled part of it. A caller therefore gets either a complete
    // layout with an empty reason or an empty layout with a reason.
    layout.Clear();
    CvxVerification verification(image, layout);
    if (verification.Run())
    {
        strReason = CvxString();
        return true;
    }
    layout.Clear();
    strReason = CvxString(verification.Reason().c_str());
    return false;
}

} // namespace Quillomere
