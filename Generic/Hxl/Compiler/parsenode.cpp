// CvxParseNode: the compile-wide values, the default passes, stack accounting, argument matching and the
// fixed opcodes; and the declaration's ownership of its usage node.
#include "Hxl/Compiler/parsenode.h"

#include "Hxl/Compiler/declarationlist.h"
#include "Hxl/Compiler/hxldebug.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/statements.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"

#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

namespace Quillomere
{

CvxScopePtr CvxParseNode::m_pNativeScope;
CvxParseScopeDefinition* CvxParseNode::m_pProgramScope = nullptr;
CvxWorld* CvxParseNode::m_pwldBelongs = nullptr;
CvxParseProgram* CvxParseNode::m_pProgBelongs = nullptr;
CvxDebugInterface* CvxParseNode::m_pattDebug = nullptr;
const int32_t CvxParseNode::m_OpCodeIllegal = -1;

#define VX_HXL_DEFINE_OPCODE(name, member) int32_t CvxParseNode::member = -1;
VX_HXL_FIXED_OPCODES(VX_HXL_DEFINE_OPCODE)
#undef VX_HXL_DEFINE_OPCODE

namespace
{

struct SvxFixedOpcode
{
    const char* pszName;
    int32_t* piOpcode;
};

#define VX_HXL_OPCODE_ENTRY(name, member) {name, &CvxParseNode::member},
const SvxFixedOpcode kFixedOpcodes[] = {VX_HXL_FIXED_OPCODES(VX_HXL_OPCODE_ENTRY)};
#undef VX_HXL_OPCODE_ENTRY

int32_t RoundUp(int32_t iValue, int32_t iAlignment) noexcept
{
    return iAlignment <= 1 ? iValue : (iValue + iAlignment - 1) / iAlignment * iAlignment;
}

// What a node leaves on the stack: the size and alignment of its type's return type.
int32_t ValueSize(CvxParseNode* pNode, int32_t* piAlignment)
{
    *piAlignment = 1;
    return pNode->Type().ReturnRefSize(piAlignment);
}

CvxString Quoted(const CvxTypeSig& sig)
{
    return CvxString(u"\"") + sig.DeclStyle() + CvxString(u"\"");
}

} // namespace

CvxParseNode::CvxParseNode(const CvxParseID&, int32_t iPosition) noexcept : m_iPosition(iPosition) {}

const CvxScopePtr& CvxParseNode::NoScope() noexcept
{
    static const CvxScopePtr s_none;
    return s_none;
}

namespace
{

// The rare parts of the nodes that have them, by node. Nodes are made and dropped on any thread that
// compiles (and by the modules that declare natives), so the table takes its lock. It is never destroyed:
// nodes of the natives may be dropped when the module goes, after the statics.
template <class Rare>
struct SvxRareTable
{
    std::mutex mutex;
    std::unordered_map<const CvxParseNode*, Rare> map;

    static SvxRareTable& Instance()
    {
        static SvxRareTable* s_pTable = new SvxRareTable();
        return *s_pTable;
    }
};

} // namespace

CvxParseNode::~CvxParseNode()
{
    if (!m_fRare)
        return;
    auto& table = SvxRareTable<SvxRare>::Instance();
    const std::lock_guard<std::mutex> lock(table.mutex);
    table.map.erase(this);
}

CvxParseNode::SvxRare& CvxParseNode::Rare()
{
    auto& table = SvxRareTable<SvxRare>::Instance();
    const std::lock_guard<std::mutex> lock(table.mutex);
    SvxRare& rare = table.map[this];
    m_fRare = true;
    return rare;
}

const CvxParseNode::SvxRare& CvxParseNode::FindRare() const noexcept
{
    // The table's entries stay where they are while others come and go.
    auto& table = SvxRareTable<SvxRare>::Instance();
    const std::lock_guard<std::mutex> lock(table.mutex);
    return table.map.find(this)->second;
}

void CvxParseNode::SetScope(const CvxScopePtr& scope)
{
    if (m_fRare || !(scope == NoScope()))
        Rare().scope = scope;
}

void CvxParseID::SetAttrDescription(CvxRegistryEntry* pDescription, int32_t iRefKind)
{
    if (!m_fRare && pDescription == nullptr && iRefKind == 0)
        return;
    SvxRare& rare = Rare();
    rare.pAttrDescription = pDescription;
    rare.iRefKind = iRefKind;
}

const CvxString& CvxParseID::Name() const
{
    static const CvxString s_strNone;
    return s_strNone;
}

void CvxParseIDUnresolved::SetType(std::initializer_list<const CvxConstantString*> apParts)
{
    m_sig = JoinedSig(apParts);
}

CvxTypeSig CvxParseNode::Type()
{
    return CvxTypeSig();
}

void CvxParseNode::StackUse(int32_t& iCurrent, int32_t& iMaximum)
{
    // The sizes of the first children, kept from the first walk for the second: working a size out copies
    // the child's type and its return type.
    constexpr int32_t kKept = 8;
    int32_t acKept[kKept];
    int32_t aiKeptAlignment[kKept];
    int32_t iLargestAlignment = 1;
    int32_t iTotal = 0;
    int32_t iChild = 0;
    for (IvxChildren it(this); it.This() != nullptr; it.Next(), ++iChild)
    {
        int32_t iAlignment = 1;
        const int32_t cBytes = ValueSize(static_cast<CvxParseNode*>(it.This()), &iAlignment);
        if (iChild < kKept)
        {
            acKept[iChild] = cBytes;
            aiKeptAlignment[iChild] = iAlignment;
        }
        if (cBytes == 0)
            continue;
        if (iAlignment > iLargestAlignment)
            iLargestAlignment = iAlignment;
        iTotal = RoundUp(iTotal, iAlignment) + cBytes;
    }

    int32_t iPlace = RoundUp(iCurrent, iLargestAlignment);
    iChild = 0;
    for (IvxChildren it(this); it.This() != nullptr; it.Next(), ++iChild)
    {
        auto* pChild = static_cast<CvxParseNode*>(it.This());
        int32_t iAlignment = iChild < kKept ? aiKeptAlignment[iChild] : 1;
        const int32_t cBytes = iChild < kKept ? acKept[iChild] : ValueSize(pChild, &iAlignment);
        iPlace = RoundUp(iPlace, cBytes == 0 ? 1 : iAlignment);
        pChild->StackUse(iCurrent, iMaximum);
        const int32_t iAdjust = iPlace - iCurrent;
        pChild->SetAdjust(iAdjust);
        iPlace += cBytes;
        iCurrent += iAdjust + cBytes;
        if (iMaximum < iCurrent)
            iMaximum = iCurrent;
    }
    iCurrent -= iTotal;
}

void CvxParseNode::TypeCheck(CvxErrorInterface* pErrors)
{
    // The iterator steps first: a child may replace or delete itself in its own pass.
    for (IvxChildren it(this); it.This() != nullptr;)
    {
        auto* pChild = static_cast<CvxParseNode*>(it.This());
        it.Next();
        pChild->TypeCheck(pErrors);
    }
}

int32_t CvxParseNode::Optimise(CvxErrorInterface* pErrors)
{
    for (IvxChildren it(this); it.This() != nullptr;)
    {
        auto* pChild = static_cast<CvxParseNode*>(it.This());
        it.Next();
        pChild->Optimise(pErrors);
    }
    return 1;
}

int32_t CvxParseNode::CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags)
{
    // Plain nodes only group others; the first real construct of an unreachable run is the one reported.
    if ((fFlags & evxFlowUnreachable) != 0 && (fFlags & evxFlowReported) == 0 && pErrors != nullptr &&
        typeid(*this) != typeid(CvxParseNode))
    {
        BeginMessage(*pErrors, m_iPosition, kWarnUnreachable) << "Code may be unreachable." << CloseList;
        fFlags |= evxFlowReported;
    }
    for (IvxChildren it(this); it.This() != nullptr;)
    {
        auto* pChild = static_cast<CvxParseNode*>(it.This());
        it.Next();
        fFlags = pChild->CheckFlow(pErrors, fFlags);
    }
    return fFlags;
}

int32_t CvxParseNode::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset)
{
    int32_t cWords = 0;
    for (IvxChildren it(this); it.This() != nullptr;)
    {
        auto* pChild = static_cast<CvxParseNode*>(it.This());
        it.Next();
        cWords += pChild->Output(pExecutable, pErrors, iOffset + cWords);
    }
    return cWords;
}

int32_t CvxParseNode::Adjust(int32_t iOpcode) const noexcept
{
    const uint32_t uWord =
        (static_cast<uint32_t>(iOpcode) & 0xFFFFFFu) | (static_cast<uint32_t>(m_iAdjust) << 24);
    return static_cast<int32_t>(uWord);
}

int32_t CvxParseNode::IsDescendedFrom(CvxParseNode* pNode) const
{
    if (pNode == nullptr)
        return 1;
    // A tree node has one parent; the chain is climbed to its top, since the scope asked about may be the
    // root of its tree (the core's ancestor walk leaves the root out).
    for (const CvxDAGNode* p = this; p != nullptr; p = p->Parent())
        if (p == pNode)
            return 1;
    return 0;
}

int32_t CvxParseNode::TypeScore(IvxChildren children, CvxErrorInterface* pErrors, int32_t iPosition)
{
    CvxTypeSig sig = Type();
    CvxTypeSig parameter = sig.FirstArgType(0);
    int32_t iTotal = 0;
    int32_t iArgument = 0;
    for (; children.This() != nullptr; children.Next())
    {
        ++iArgument;
        const CvxTypeSig argument = static_cast<CvxParseNode*>(children.This())->Type().ReturnType();
        const int32_t iScore = parameter.AcceptScore(argument);
        // A refused argument decides the answer; the sum stays clear of overflow.
        iTotal = iScore >= CvxTypeSig::kRefused || iTotal >= CvxTypeSig::kRefused - iScore
                     ? CvxTypeSig::kRefused
                     : iTotal + iScore;
        if (pErrors != nullptr && iScore >= CvxTypeSig::kRefused)
            BeginMessage(*pErrors, iPosition, kErrorConversion)
                << CvxString(u"Cannot convert argument ") + Decimal(iArgument) + CvxString(u" from type ") +
                       Quoted(argument) + CvxString(u" to type ") + Quoted(parameter) + CvxString(u".")
                << CloseList;
        else if (pErrors != nullptr && iScore >= 1000000)
            BeginMessage(*pErrors, iPosition, kWarnConversionLoss)
                << CvxString(u"Conversion of argument ") + Decimal(iArgument) + CvxString(u" from type ") +
                       Quoted(argument) + CvxString(u" to type ") + Quoted(parameter) +
                       CvxString(u" may result in loss of data.")
                << CloseList;
        parameter = sig.NextArgType();
    }
    return iTotal < CvxTypeSig::kRefused && parameter.IsEmpty() ? iTotal : CvxTypeSig::kRefused;
}

namespace
{

// What names the conversion that makes a value of any type into the parameter's type: the kind of the
// parameter for arrays, references and objects, its whole text for the others.
std::u16string_view ConversionKind(const CvxTypeSig& parameter)
{
    const char16_t c = parameter.IsEmpty() ? u'\0' : parameter.strText()[0];
    return c == u'!'                ? u"L"
           : c == u'&'              ? u"R"
           : c == u'o' || c == u'O' ? u"O"
           : c == u'['              ? u"A"
                                    : std::u16string_view(parameter.strText().String(),
                                                          static_cast<size_t>(parameter.strText().Length()));
}

// The name of the conversion of that kind.
CvxString ConversionName(std::u16string_view strKind)
{
    std::u16string strName(u"reinterpret_cast<");
    strName.append(strKind).append(u">");
    return CvxString(CvxConstantString(strName.data(), static_cast<int32_t>(strName.size())));
}

} // namespace

void CvxParseNode::TypeMatch(CvxErrorInterface* pErrors)
{
    CvxTypeSig sig = Type();
    CvxTypeSig parameter = sig.FirstArgType(0);
    // The walk steps on before a conversion takes the argument's place.
    for (IvxChildren it(this); it.This() != nullptr; parameter = sig.NextArgType())
    {
        auto* pArgument = static_cast<CvxParseNode*>(it.This());
        it.Next();
        const CvxTypeSig argument = pArgument->Type().ReturnType();
        if (parameter.AcceptScore(argument) < kTypeMatchConverts)
            continue;
        // A parameter that takes any object value is given the object itself: a variable or property
        // holding one is loaded by the conversion of the object's own type, not passed as its address.
        const char16_t cPrefix = argument.IsEmpty() ? u'\0' : argument.strText()[0];
        const bool fLoadsObject = parameter.strText() == CvxConstantString(u"#") &&
                                  (cPrefix == u'&' || cPrefix == u'@' || cPrefix == u'%');
        CvxTypeSig target = fLoadsObject ? CvxTypeSig(CvxString(argument.strText(), 1)) : parameter;
        target.MakeConst();
        const std::u16string_view strKind = ConversionKind(target);
        // The native scope does not change during a compile: a conversion found once for an argument type
        // is the one overload resolution would choose again.
        std::u16string strPair;
        if (m_pProgBelongs != nullptr)
        {
            strPair.append(strKind).append(u"|").append(argument.strText().String(),
                                                        argument.strText().Length());
            if (const CvxParseDeclaration* pKnown = m_pProgBelongs->FindConversion(strPair))
            {
                CvxParseIDResolved* pConversion =
                    static_cast<const CvxParseIDResolved*>(pKnown->pUsage())->Clone();
                pConversion->SetPosition(pArgument->Position());
                pConversion->LinkBeforeChild(pArgument, this);
                pArgument->UnLink(this);
                pArgument->LinkLastChild(pConversion);
                if (CvxParseFunctionRef* pFunction = pConversion->AsFunctionRef())
                    pFunction->ReCheckType(nullptr);
                continue;
            }
        }
        CvxParseIDResolved* pFound = m_pNativeScope.Find(ConversionName(strKind));
        auto* pSet = dynamic_cast<CvxParseOverloadedFuncRef*>(pFound);
        if (pSet == nullptr)
        {
            delete pFound;
            if (pErrors != nullptr)
                BeginMessage(*pErrors, m_iPosition, kErrorConversion)
                    << CvxString(u"Cannot convert from any type (including ") + Quoted(argument) +
                           CvxString(u") to type ") + Quoted(target) + CvxString(u".")
                    << CloseList;
            continue;
        }
        pSet->SetPosition(pArgument->Position());
        pSet->LinkBeforeChild(pArgument, this);
        pArgument->UnLink(this);
        pArgument->LinkLastChild(pSet);
        // Without a fitting version the set leaves a candidate in its place with the argument below it.
        CvxParseNode* pPlaced = pSet->ResolveOverloads(nullptr);
        if (pPlaced != nullptr)
        {
            const auto* pNative = dynamic_cast<const CvxParseFunctionNative*>(pPlaced);
            const CvxParseDeclaration* pDeclaration = pNative != nullptr ? pNative->pDeclaration() : nullptr;
            if (m_pProgBelongs != nullptr && pDeclaration != nullptr &&
                dynamic_cast<const CvxParseIDResolved*>(pDeclaration->pUsage()) != nullptr)
                m_pProgBelongs->KeepConversion(strPair, pDeclaration);
            continue;
        }
        CvxParseNode* pStandIn = pArgument->Parent();
        pArgument->UnLink(pStandIn);
        pArgument->LinkBeforeChild(pStandIn, this);
        delete pStandIn;
        if (pErrors != nullptr)
            BeginMessage(*pErrors, m_iPosition, kErrorConversion)
                << CvxString(u"No conversion found from type ") + Quoted(argument) + CvxString(u" to type ") +
                       Quoted(target) + CvxString(u".")
                << CloseList;
    }
}

CvxParseIDResolved* CvxParseOverloadedFuncRef::ResolveOverloads(CvxErrorInterface* pErrors)
{
    CvxParseNode* pParent = Parent();
    if (pParent == nullptr || NumOverloads() == 0)
        return nullptr;
    bool fAmbiguous = false;
    int32_t iBestScore = CvxTypeSig::kRefused;
    // The arguments' types once for every candidate, as the second half of the pairs the program keeps the
    // scores of.
    // A shared list of declarations keeps its own choices.
    const CvxDeclaredList* pShared = m_pDeclared.get();
    std::u16string strArguments;
    if (m_pProgBelongs != nullptr || pShared != nullptr)
        for (IvxChildren it(this); it.This() != nullptr; it.Next())
        {
            const CvxTypeSig argument = static_cast<CvxParseNode*>(it.This())->Type().ReturnType();
            strArguments.append(u"|").append(argument.strText().String(), argument.strText().Length());
        }
    const auto Score = [&](CvxParseIDResolved* pCandidate)
    {
        if (m_pProgBelongs == nullptr)
            return pCandidate->TypeScore(IvxChildren(this), nullptr, 0);
        const CvxTypeSig sig = pCandidate->Type();
        const std::u16string strPair =
            std::u16string(sig.strText().String(), sig.strText().Length()) + strArguments;
        if (const int32_t* piKept = m_pProgBelongs->FindScore(strPair))
            return *piKept;
        const int32_t iScore = pCandidate->TypeScore(IvxChildren(this), nullptr, 0);
        m_pProgBelongs->KeepScore(strPair, iScore);
        return iScore;
    };
    // A set of declared candidates only (the declarations stay for the whole compile) makes the same choice
    // for the same argument types every time: the program keeps it under the declarations' addresses. A
    // lone candidate's choice is its score, which the program keeps already.
    std::u16string strChoiceKey;
    bool fKeepsChoice = m_pProgBelongs != nullptr && pShared == nullptr && NumOverloads() > 1;
    for (int32_t i = 0; i < NumOverloads() && fKeepsChoice; ++i)
    {
        if (NodeAt(i) != nullptr)
        {
            fKeepsChoice = false;
            break;
        }
        const CvxParseDeclaration* pDeclaration = DeclarationAt(i);
        char16_t aUnits[sizeof(pDeclaration) / sizeof(char16_t)];
        std::memcpy(aUnits, &pDeclaration, sizeof(aUnits));
        strChoiceKey.append(aUnits, std::size(aUnits));
    }
    int32_t iBest = -1;
    if (fKeepsChoice)
        strChoiceKey += strArguments;
    if (const CvxDeclaredList::SvxChoice* pKept =
            pShared != nullptr ? pShared->FindChoice(strArguments) : nullptr)
    {
        iBest = pKept->iBest;
        iBestScore = pKept->iBestScore;
        fAmbiguous = pKept->fAmbiguous;
    }
    else if (const CvxParseProgram::SvxOverloadChoice* pKept =
                 fKeepsChoice ? m_pProgBelongs->FindChoice(strChoiceKey) : nullptr)
    {
        iBest = pKept->iBest;
        iBestScore = pKept->iBestScore;
        fAmbiguous = pKept->fAmbiguous;
    }
    else
    {
        for (int32_t i = 0; i < NumOverloads(); ++i)
        {
            const int32_t iScore = Score(ScoredNode(i));
            if (iScore >= CvxTypeSig::kRefused)
                continue;
            if (iScore == iBestScore)
                fAmbiguous = true;
            else if (iScore < iBestScore)
            {
                iBest = i;
                fAmbiguous = false;
                iBestScore = iScore;
            }
        }
        if (pShared != nullptr)
            pShared->KeepChoice(strArguments, {iBest, iBestScore, fAmbiguous});
        else if (fKeepsChoice)
            m_pProgBelongs->KeepChoice(strChoiceKey, {iBest, iBestScore, fAmbiguous});
    }
    CvxParseIDResolved* pBest = iBest >= 0 ? TakeCandidate(iBest) : nullptr;
    CvxParseIDResolved* pChosen = pBest != nullptr ? pBest : TakeCandidate(0);
    // The quoted name only for a message: most sets resolve without one.
    const auto QuotedName = [this] { return CvxString(u"\"") + Name() + CvxString(u"\""); };
    if (pErrors != nullptr && pBest == nullptr && NumOverloads() == 1)
    {
        BeginMessage(*pErrors, Position(), kErrorConversion)
            << CvxString(u"Cannot convert arguments for function ") + QuotedName() + CvxString(u".")
            << CloseList;
        pChosen->TypeScore(IvxChildren(this), pErrors, Position());
    }
    else if (pErrors != nullptr && pBest == nullptr)
        BeginMessage(*pErrors, Position(), kErrorConversion)
            << CvxString(u"None of the possible versions of function ") + QuotedName() +
                   CvxString(u" match arguments ") + QuotedArgumentTypes() + CvxString(u".")
            << CloseList;
    else if (pErrors != nullptr && fAmbiguous)
        BeginMessage(*pErrors, Position(), kErrorAmbiguous)
            << CvxString(u"Cannot decide which version of function ") + QuotedName() +
                   CvxString(u" matches these arguments.")
            << CloseList;
    else if (pErrors != nullptr && iBestScore >= kNarrowingScore)
    {
        BeginMessage(*pErrors, Position(), kWarnConversionLoss)
            << CvxString(u"Type conversion may result in loss of data in function ") + QuotedName() +
                   CvxString(u".")
            << CloseList;
        pChosen->TypeScore(IvxChildren(this), pErrors, Position());
    }
    pChosen->LinkAfterChild(this, pParent);
    while (CvxParseNode* pArgument = Child())
    {
        pArgument->UnLink(this);
        pArgument->LinkLastChild(pChosen);
    }
    pChosen->SetPosition(Position());
    if (CvxParseFunctionRef* pFunction = pChosen->AsFunctionRef())
        pFunction->ReCheckType(pErrors);
    if (CvxParseDeclaration* pDeclaration = DeclarationOf(pChosen))
        pDeclaration->MakeReferenced();
    const bool fFits = pBest != nullptr && !fAmbiguous;
    delete this;
    return fFits ? pChosen : nullptr;
}

void CvxParseNode::DebugLine(int32_t iOffset) const
{
    if (m_pattDebug == nullptr)
        return;
    SvxDebugPosition position;
    position.Offset = iOffset;
    position.Line = m_iPosition;
    m_pattDebug->AddPosition(position, nullptr);
}

CvxString CvxParseNode::QuotedArgumentTypes()
{
    CvxString strArguments;
    for (IvxChildren it(this); it.This() != nullptr; it.Next())
        strArguments += (strArguments.Length() > 0 ? CvxString(u",") : CvxString()) +
                        static_cast<CvxParseNode*>(it.This())->Type().ReturnType().DeclStyle();
    return CvxString(u"\"") + strArguments + CvxString(u"\"");
}

CvxErrorInterface& CvxParseNode::BeginMessage(CvxErrorInterface& errors, int32_t iPosition, int32_t iCode)
{
    return errors << OpenList << iPosition << iCode;
}

void CvxParseNode::InitOpCodes()
{
    CvxString strMissing;
    for (const SvxFixedOpcode& opcode : kFixedOpcodes)
    {
        const CvxString strName(opcode.pszName);
        *opcode.piOpcode = OpCode(strName);
        if (*opcode.piOpcode == m_OpCodeIllegal)
            strMissing += ((strMissing.Length() == 0) ? CvxString() : CvxString(u", ")) + strName;
    }
    // The executor registers every fixed instruction before the compiler starts; without one, code that
    // needs it is written with the illegal opcode, which the executor refuses to run.
    if (!(strMissing.Length() == 0))
        CvxCore::Diagnostic(CvxString(u"-- HXL compiler: the executor has no opcode for ") + strMissing +
                            u".");
}

int32_t CvxParseNode::OpCode(const CvxConstantString& strName)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return m_OpCodeIllegal;
    const auto* pEntry = dynamic_cast<const CvxRegistryName*>(
        pRegistry->Find(CvxString(RegistryPaths::kHxlExecutorOpCodesPrefix) + strName));
    return pEntry != nullptr ? pEntry->ID() : m_OpCodeIllegal;
}

CvxParseDeclaration::CvxParseDeclaration(const CvxConstantString& strName, const CvxTypeSig& sig, int32_t id,
                                         int32_t iPosition)
    : CvxParseNode(iPosition), m_strName(strName), m_sig(sig), m_id(id)
{
}

CvxParseDeclaration::~CvxParseDeclaration()
{
    // The list's index forgets the declaration with it.
    if (CvxDeclarationList* pList = CvxDeclarationList::pListOf(this))
        pList->Remove(this);
    else
        CvxDeclarationList::Forget(this);
    delete m_pUsage;
    // A definition held below the declaration goes while the declaration is whole: it refers to it.
    while (CvxDAGNode* pChild = Child())
        delete pChild;
}

void CvxParseDeclaration::TypeCheck(CvxErrorInterface* pErrors)
{
    CvxParseNode::TypeCheck(pErrors);
    if (m_pDefinition == nullptr && pErrors != nullptr)
        BeginMessage(*pErrors, Position(), kErrorNoDefinition)
            << CvxString(u"Declaration of \"") + m_strName + CvxString(u"\" has no definition.") << CloseList;
}

void CvxParseDeclaration::SetUsage(CvxParseNode* pUsage)
{
    if (pUsage == m_pUsage)
        return;
    delete m_pUsage;
    m_pUsage = pUsage;
}

} // namespace Quillomere
