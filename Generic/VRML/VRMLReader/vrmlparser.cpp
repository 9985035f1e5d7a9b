// The parser's rule operations: the identifier look-up, node copies from their prototypes, DEF and USE,
// ROUTE collection and installation, PROTO and EXTERNPROTO declarations, values and the scene root.
#include "VRMLReader/vrmlparser.h"

#include "VRMLReader/nodecopy.h"
#include "VRMLReader/nodeparse.h"
#include "VRMLReader/scanner.h"
#include "VRMLReader/typetable.h"
#include "VRMLReader/vrmltokens.h"

#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/renumber.h"
#include "Core/model/world.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace Quillomere
{

namespace
{

constexpr int32_t kWarning = 10000;
constexpr int32_t kError = 20000;
constexpr int32_t kSyntaxError = 30000;

constexpr const char16_t* kSceneRootName = u"SCENE_ROOT";
constexpr const char16_t* kNewSceneRootName = u"NEW_SCENE_ROOT";
constexpr const char16_t* kUserProtoRootName = u"VRML_USER_PROTO_ROOT";
constexpr const char16_t* kUserProtoName = u"UserPROTO";

// The texts of the grammar's alternatives, by EvxParserMessage; the file-level ones are completed with the
// file name.
struct SvxMessage
{
    int32_t iCode;
    const char16_t* pszText;
};
const SvxMessage kMessages[] = {
    {kSyntaxError, u"- no further information."},
    {kSyntaxError, u" identifies itself as a VRML 1.0 file."},
    {kSyntaxError, u" does not have a valid VRML97 header comment."},
    {kSyntaxError, u" is an empty file."},
    {kSyntaxError, u"Expecting node, PROTO or ROUTE declaration."},
    {kError, u"DEFed node names may not include quote characters [section A.3]."},
    {kError, u"DEFed node name is invalid [section A.3]."},
    {kError, u"USEd node names may not include quote characters [section A.3]."},
    {kError, u"USEd node name is invalid [section A.3]."},
    {kError, u"PROTO names must not contain quote characters [section A.3]."},
    {kError, u"Expecting a valid PROTO name [section A.3]."},
    {kError, u"Expecting interface declaration."},
    {kError, u"EXTERNPROTO names must not contain quote characters [section A.3]."},
    {kError, u"Expecting a valid EXTERNPROTO name [section A.3]."},
    {kError,
     u"Expecting valid field, eventIn, eventOut or exposedField declaration before IS [section 4.8.3]."},
    {kError,
     u"Expecting valid PROTO field, eventIn, eventOut or exposedField name after IS [section 4.8.3]."},
    {kSyntaxError, u" nests its statements too deeply to be read."},
};

CvxString Text(const char16_t* psz)
{
    return CvxString(psz);
}

CvxAttrEventInfo& EnsureEventInfo(CvxEntity* pEntity)
{
    if (CvxAttrEventInfo* pTable = CvxAttrEventInfo::FindOn(pEntity))
        return *pTable;
    return *new CvxAttrEventInfo(pEntity);
}

// Moves the node out of the value.
template <class N = CvxParseVRMLTreeNode>
N* Take(SvxParserLValue& value)
{
    CvxParseVRMLTreeNode* pNode = value.pNode;
    value.pNode = nullptr;
    if (pNode == nullptr)
        return nullptr;
    if (N* pTyped = dynamic_cast<N*>(pNode))
        return pTyped;
    delete pNode;
    return nullptr;
}

// The child entity of pParent named so, or null.
CvxEntity* FindChild(const CvxEntity* pParent, const CvxConstantString& strName)
{
    if (pParent == nullptr)
        return nullptr;
    for (IvxChildren it(pParent); it.This() != nullptr; it.Next())
    {
        auto* pChild = NodeCast<CvxEntity>(it.This());
        if (pChild != nullptr && pChild->strName() == strName)
            return pChild;
    }
    return nullptr;
}

template <class N>
N* Peek(const SvxParserLValue& value)
{
    return dynamic_cast<N*>(value.pNode);
}

// A node value made by USE: its entity belongs to the statement that DEFed it.
class CvxParseUsedNodeValue : public CvxParseSFNodeValue
{
public:
    using CvxParseSFNodeValue::CvxParseSFNodeValue;
};

// ---- elements of numeric lists, from a value symbol's number slots
// -------------------------------------------

float F(const SvxParserLValue& v, int i)
{
    return v.aNumbers[i].f;
}

template <class S>
typename CvxParseMultiValue<S>::CvxElement Element(const UvxParserNumber* a);
template <>
CvxTransparentColor Element<SvxVRMLSFColor>(const UvxParserNumber* a)
{
    return CvxTransparentColor(a[0].f, a[1].f, a[2].f, 1.0f);
}
template <>
SvxVRMLSFFloat Element<SvxVRMLSFFloat>(const UvxParserNumber* a)
{
    return SvxVRMLSFFloat{a[0].f};
}
template <>
SvxVRMLSFInt32 Element<SvxVRMLSFInt32>(const UvxParserNumber* a)
{
    return SvxVRMLSFInt32{a[0].i};
}
template <>
SvxVRMLSFRotation Element<SvxVRMLSFRotation>(const UvxParserNumber* a)
{
    return SvxVRMLSFRotation(new CvxObjectStruct<SvxVRMLSFRotationStruct>(
        SvxVRMLSFRotationStruct{a[0].f, a[1].f, a[2].f, a[3].f}));
}
template <>
CvxVector2D Element<SvxVRMLSFVec2F>(const UvxParserNumber* a)
{
    return CvxVector2D(a[0].f, a[1].f);
}
template <>
CvxVector3D Element<SvxVRMLSFVec3F>(const UvxParserNumber* a)
{
    return CvxVector3D(a[0].f, a[1].f, a[2].f);
}

// The lists of numbers of MF field assignments that the scanner may read without the grammar, by the field's
// token (MFColor to MFVec3f): the numbers of one element and whether they are integers; none for strings and
// times.
struct SvxNumberList
{
    int32_t iArity;
    bool fIntegers;
};
constexpr int32_t kFieldNameMFColor = evxTokFieldNameFirst + 11;
constexpr SvxNumberList kNumberLists[] = {
    {3, false}, // MFColor
    {1, false}, // MFFloat
    {1, true},  // MFInt32
    {4, false}, // MFRotation
    {0, false}, // MFString
    {0, false}, // MFTime
    {2, false}, // MFVec2f
    {3, false}, // MFVec3f
};

const SvxNumberList* NumberList(int32_t iToken) noexcept
{
    const int32_t i = iToken - kFieldNameMFColor;
    if (i < 0 || i >= static_cast<int32_t>(std::size(kNumberLists)) || kNumberLists[i].iArity == 0)
        return nullptr;
    return &kNumberLists[i];
}

// Calls f with a value of the element structure of a numeric MF type (or of an SF numeric type's MF form).
template <class F>
void WithNumericElement(int32_t iType, F&& f)
{
    switch (iType)
    {
    case evxMFColor:
        f(SvxVRMLSFColor(kVRMLNoValue));
        break;
    case evxMFFloat:
        f(SvxVRMLSFFloat{});
        break;
    case evxMFInt32:
        f(SvxVRMLSFInt32{});
        break;
    case evxMFRotation:
        f(SvxVRMLSFRotation(kVRMLNoValue));
        break;
    case evxMFVec2f:
        f(SvxVRMLSFVec2F(kVRMLNoValue));
        break;
    case evxMFVec3f:
        f(SvxVRMLSFVec3F(kVRMLNoValue));
        break;
    default:
        break;
    }
}

} // namespace

// ---- construction and the driver's hooks
// ------------------------------------------------------------------------

CvxVRMLParser::CvxVRMLParser(CvxVRMLScanner* pScanner, CvxErrorInterface* pErrors, CvxWorld& world,
                             CvxWorld* pProtos)
    : m_pwldTarget(&world), m_pwldProtos(pProtos), m_pScanner(pScanner), m_pErrors(pErrors)
{
    m_stkNodes.reserve(16);
    m_stkProtos.reserve(16);
    if (CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::Find(CvxString(u"_node_complete"), CvxString(u"()v")))
        m_idNodeComplete = pSymbol->ID();
}

CvxVRMLParser::~CvxVRMLParser()
{
    delete m_lvalToken.pNode;
}

void CvxVRMLParser::Error(const CvxConstantString&) {}

int32_t CvxVRMLParser::Scan()
{
    return m_pScanner->Scan();
}

void CvxVRMLParser::DiscardValue(SvxParserLValue* pValue)
{
    delete pValue->pNode;
    pValue->pNode = nullptr;
}

int32_t CvxVRMLParser::NextToken(SvxParserLValue& value)
{
    if (m_iQueued < m_cQueued)
    {
        const int32_t i = m_iQueued++;
        value = m_elements.aFirstValues[i];
        return m_elements.aiFirstTokens[i];
    }
    if (m_eListState == evxListOpen && m_cListNumbers == 0 && !m_fSyntaxError && m_pScanner != nullptr)
        if (const int32_t iToken = NextTokenOfElements(value))
            return iToken;
    m_lvalToken = SvxParserLValue{};
    int32_t iToken = Scan();
    value = m_lvalToken;
    m_lvalToken.pNode = nullptr;
    FollowNumberList(iToken);
    // The end of the input is the driver's end token (0); a number above the keywords is the catch-all.
    if (iToken <= 0 || iToken == evxTokEndOfFile)
        return 0;
    return iToken > evxTokExposedField ? evxTokExposedField + 1 : iToken;
}

void CvxVRMLParser::FollowNumberList(int32_t iToken) noexcept
{
    if (const SvxNumberList* pList = NumberList(iToken))
    {
        m_eListState = evxListField;
        m_iListArity = pList->iArity;
        m_fListIntegers = pList->fIntegers;
        return;
    }
    if (m_eListState == evxListField && iToken == evxTokOpenBracket)
    {
        m_eListState = evxListOpen;
        m_cListNumbers = 0;
        m_cListElements = 0;
        return;
    }
    if (m_eListState == evxListOpen &&
        (iToken == evxTokInteger || (iToken == evxTokFloat && !m_fListIntegers)))
    {
        if (++m_cListNumbers == m_iListArity)
        {
            m_cListNumbers = 0;
            ++m_cListElements;
        }
        return;
    }
    m_eListState = evxListNone;
}

int32_t CvxVRMLParser::NextTokenOfElements(SvxParserLValue& value)
{
    // Elements past the limit go one by one, so that the first refused one is reported at its line.
    const int32_t cRoom = m_cMaxFieldValues - m_cListElements;
    if (cRoom <= 0)
        return 0;
    const int32_t cElements =
        m_pScanner->ScanNumberElements(m_iListArity, m_fListIntegers, cRoom, m_elements);
    if (cElements == 0)
        return 0;
    m_cListElements += cElements;
    m_iQueued = 1;
    m_cQueued = m_iListArity;
    value = m_elements.aFirstValues[0];
    value.pNode = new CvxParseNumberRun(m_elements.aValues, cElements, value.iLine);
    return m_elements.aiFirstTokens[0];
}

void CvxVRMLParser::Write(int32_t iPosition, int32_t iCode, const CvxConstantString& strText)
{
    if (m_pErrors != nullptr)
        m_pErrors->WriteError(iPosition, iCode, strText);
}

CvxString CvxVRMLParser::strQuoted(const CvxConstantString& strText) const
{
    return Text(u"\"") + strText + Text(u"\"");
}

CvxString CvxVRMLParser::strFileName() const
{
    if (const CvxFileInfo* pInfo = m_pwldTarget->pFileInfo())
        return pInfo->strURL();
    return Text(u"Unknown file");
}

int32_t CvxVRMLParser::ScannerLine() const
{
    return m_pScanner != nullptr ? m_pScanner->Line() : 0;
}

void CvxVRMLParser::FileMessage(EvxParserMessage message)
{
    const SvxMessage& m = kMessages[message];
    const CvxString strFile = strQuoted(strFileName());
    Write(ScannerLine(), m.iCode,
          message == evxMsgSyntax ? Text(u"Syntax error in file ") + strFile + Text(m.pszText)
                                  : strFile + Text(m.pszText));
}

void CvxVRMLParser::SyntaxMessage(EvxParserMessage message)
{
    Write(ScannerLine(), kMessages[message].iCode, Text(kMessages[message].pszText));
}

// ---- identifier look-up
// ------------------------------------------------------------------------------------

int32_t CvxVRMLParser::LookupIdentifier(const CvxConstantString& strText)
{
    // The write side, which its holder may take again: a host that loads the world holds it around the whole
    // read, and the read side would wait for that holder, this thread.
    CvxWriteLock lock(&m_pwldTarget->Lock());
    const int32_t iLine = ScannerLine();
    SvxParserLValue& value = m_lvalToken;
    if (m_eLookupMode == evxLookupAll)
    {
        // PROTO types: those each enclosing definition, innermost first, defined in its body, named
        // "<its name>#<name>", then the file's own.
        CvxEntity* pDefinitions = m_pwldTarget->pentRoot(Text(kUserProtoRootName));
        for (auto it = m_stkProtos.rbegin(); it != m_stkProtos.rend(); ++it)
        {
            const CvxString strCandidate = (*it)->strName() + Text(u"#") + strText;
            if (CvxEntity* pChild = FindChild(pDefinitions, strCandidate))
            {
                value.pNode = new CvxParseVRMLNode(pChild, iLine);
                return evxTokProtoType;
            }
        }
        if (CvxEntity* pChild = FindChild(pDefinitions, strText))
        {
            value.pNode = new CvxParseVRMLNode(pChild, iLine);
            return evxTokProtoType;
        }
        // Fields of the node being read.
        if (!m_stkNodes.empty())
            if (CvxAttrEventInfo* pTable = CvxAttrEventInfo::FindOn(m_stkNodes.back()))
            {
                const int32_t iIndex = pTable->FindEventIndex(strText);
                if (iIndex >= 0 && (*pTable)[iIndex] != nullptr)
                {
                    value.pNode = new CvxParseVRMLFieldIndex(iIndex, iLine);
                    return VRMLTypeFieldToken((*pTable)[iIndex]->EventType());
                }
            }
    }
    if (m_eLookupMode != evxLookupPlain)
        for (auto it = m_stkProtos.rbegin(); it != m_stkProtos.rend(); ++it)
            if (CvxAttrEventInfo* pTable = CvxAttrEventInfo::FindOn(*it))
                if (CvxVRMLEvent* pEvent = pTable->FindEvent(strText))
                {
                    value.pNode = new CvxParseVRMLField(pEvent, iLine);
                    return VRMLTypeISToken(pEvent->EventType());
                }
    value.pNode = new CvxParseIdentifier(strText, iLine);
    return evxTokIdentifier;
}

// ---- the world
// ----------------------------------------------------------------------------------------------

CvxEntity* CvxVRMLParser::DuplicateEntity(CvxEntity* pSource)
{
    CvxWriteLock worldLock(&m_pwldTarget->Lock());
    CvxEntity* pCopy = CopyNodeTree(*pSource, *m_pwldTarget);
    for (SvxExternProtoDeclaration& declaration : m_aExternProtos)
        if (declaration.strName == pSource->strName())
        {
            declaration.aInstances.push_back(pCopy->EntityID());
            break;
        }
    return pCopy;
}

void CvxVRMLParser::PushNodeType(CvxParseVRMLNode* pNode)
{
    m_stkNodes.push_back(pNode != nullptr ? pNode->pEntity() : nullptr);
}

void CvxVRMLParser::CompleteNode(CvxEntity* pEntity, bool fBelow)
{
    if (m_idNodeComplete == -1 || pEntity == nullptr)
        return;
    if (!fBelow)
    {
        pEntity->ExecuteAll(m_idNodeComplete, nullptr, 0, 0.0);
        return;
    }
    std::vector<CvxEntity*> entities;
    for (IvxDepthFirst it(pEntity); it.This() != nullptr; it.Next())
        if (auto* p = NodeCast<CvxEntity>(it.This()))
            entities.push_back(p);
    for (CvxEntity* p : entities)
        p->ExecuteAll(m_idNodeComplete, nullptr, 0, 0.0);
}

CvxEntity* CvxVRMLParser::pUserProtoRoot(bool fCreate)
{
    CvxEntity* pRoot = m_pwldTarget->pentRoot(Text(kUserProtoRootName));
    if (pRoot == nullptr && fCreate)
    {
        pRoot = new CvxEntity(m_pwldTarget, Text(kUserProtoRootName));
        m_pwldTarget->AddRoot(pRoot);
    }
    return pRoot;
}

// ---- lists and statements
// ----------------------------------------------------------------------------------

void CvxVRMLParser::NewList(SvxParserLValue& result, SvxParserLValue& element)
{
    CvxParseVRMLTreeNode* pElement = Take(element);
    auto* pList = new CvxParseVRMLTreeNode(pElement != nullptr ? pElement->Position() : 0);
    if (pElement != nullptr)
        pElement->LinkLastChild(pList);
    result.pNode = pList;
}

void CvxVRMLParser::AppendList(SvxParserLValue& result, SvxParserLValue& element)
{
    CvxParseVRMLTreeNode* pElement = Take(element);
    if (pElement == nullptr)
        return;
    if (result.pNode != nullptr)
        pElement->LinkLastChild(result.pNode);
    else
        delete pElement;
}

bool CvxVRMLParser::fTakesAnother(CvxParseVRMLTreeNode& list, int32_t cValues, int32_t iLine)
{
    if (cValues < m_cMaxFieldValues)
        return true;
    if (!list.fFull())
    {
        list.SetFull();
        Write(iLine, kError,
              Text(u"A field holds at most ") + Decimal(m_cMaxFieldValues) +
                  Text(u" values; the values after them are skipped."));
    }
    return false;
}

void CvxVRMLParser::AppendValue(SvxParserLValue& result, SvxParserLValue& element)
{
    if (result.pNode != nullptr && !fTakesAnother(*result.pNode, result.pNode->cChildren(), element.iLine))
    {
        // A node made for a value that is skipped would stay in the world without a place.
        std::unique_ptr<CvxParseVRMLTreeNode> pElement(Take(element));
        DeleteNodeEntities(pElement.get());
        return;
    }
    AppendList(result, element);
}

void CvxVRMLParser::SceneStatement(SvxParserLValue& statements)
{
    CvxParseVRMLTreeNode* pList = Take(statements);
    if (pList == nullptr || pList->cChildren() == 0)
    {
        delete pList;
        CheckPlacedNodes();
        return;
    }
    CvxEntity* pOldRoot = m_pwldTarget->pentRoot(Text(kSceneRootName));
    CvxEntity* pNewRoot = nullptr;
    CvxEntity* pGroup =
        m_pwldProtos != nullptr ? m_pwldProtos->FindEntity(m_pwldProtos->FindID(Text(u"Group"))) : nullptr;
    if (pGroup != nullptr)
        pNewRoot = DuplicateEntity(pGroup);
    {
        CvxWriteLock lock(&m_pwldTarget->Lock());
        if (pNewRoot == nullptr)
            pNewRoot = new CvxEntity(m_pwldTarget, Text(kNewSceneRootName));
        if (pOldRoot != nullptr)
        {
            while (CvxEntity* pChild = pOldRoot->Child())
            {
                pChild->UnLink(pOldRoot);
                pChild->LinkLastChild(pNewRoot);
            }
            delete pOldRoot;
        }
        pNewRoot->SetstrName(Text(kSceneRootName));
        m_pwldTarget->AddRoot(pNewRoot);
        for (IvxChildren it(pList); it.This() != nullptr; it.Next())
            if (auto* pValue = dynamic_cast<CvxParseSFNodeValue*>(it.This()))
                if (CvxEntity* pEntity = m_pwldTarget->FindEntity(pValue->Value().ID()))
                {
                    pEntity->UnLink();
                    pEntity->LinkLastChild(pNewRoot);
                }
        ResolveRoutes();
    }
    delete pList;
    CheckPlacedNodes();
}

void CvxVRMLParser::CheckPlacedNodes()
{
    for (const auto& [idEntity, iLine] : m_aPlacedChecks)
        if (const CvxEntity* pEntity = m_pwldTarget->FindEntity(idEntity))
            CvxParseVRMLNavigationInfoNode::CheckPlacedNode(*pEntity, m_pErrors, iLine);
    m_aPlacedChecks.clear();
}

// ---- DEF and USE
// -----------------------------------------------------------------------------------------------

void CvxVRMLParser::DefName(SvxParserLValue& result, SvxParserLValue& name)
{
    std::unique_ptr<CvxParseIdentifier> pName(Take<CvxParseIdentifier>(name));
    m_eLookupMode = evxLookupAll;
    if (pName == nullptr)
        return;
    CvxWriteLock lock(&m_pwldTarget->Lock());
    if (CvxEntity* pHolder = m_pwldTarget->FindEntity(m_pwldTarget->FindID(pName->strName())))
        pHolder->SetstrName(pName->strName() + Decimal(pHolder->ID()));
    auto* pPlaceholder = new CvxEntity(m_pwldTarget, pName->strName());
    (m_stkScopes.empty() ? m_scopeFile : m_stkScopes.back()).names[pName->strName().UTF8()] =
        pPlaceholder->ID();
    if (!m_stkScopes.empty())
        m_aidScoped.insert(pPlaceholder->ID());
    result.pNode = new CvxParseSFNodeValue(pPlaceholder->EntityID(), pName->Position());
}

void CvxVRMLParser::DefInvalid(SvxParserLValue& result, EvxParserMessage message)
{
    result.pNode = nullptr;
    Write(result.iLine, kError, Text(kMessages[message].pszText));
    result.pNode = new CvxParseSFNodeValue(CvxEntityID(), result.iLine);
    m_eLookupMode = evxLookupAll;
}

void CvxVRMLParser::DefNode(SvxParserLValue& result, SvxParserLValue& node)
{
    std::unique_ptr<CvxParseSFNodeValue> pDef(Take<CvxParseSFNodeValue>(result));
    result = node;
    node.pNode = nullptr;
    CvxEntity* pPlaceholder = pDef != nullptr ? m_pwldTarget->FindEntity(pDef->Value().ID()) : nullptr;
    auto* pNode = Peek<CvxParseSFNodeValue>(result);
    CvxEntity* pEntity = pNode != nullptr ? m_pwldTarget->FindEntity(pNode->Value().ID()) : nullptr;
    if (pNode == nullptr)
    {
        if (pPlaceholder != nullptr)
            Write(pDef->Position(), kError,
                  Text(u"DEFed node ") + strQuoted(pPlaceholder->strName()) +
                      Text(u" is invalid and cannot be USEd."));
        return;
    }
    if (pEntity == nullptr || pPlaceholder == nullptr)
        return;
    CvxWriteLock lock(&m_pwldTarget->Lock());
    CvxRenumber renumber;
    renumber.AddAttributeID(pPlaceholder->ID(), pEntity->ID());
    pEntity->Renumber(renumber);
    const CvxString strName = pPlaceholder->strName();
    // The scope that holds the name hands it from the placeholder to the node.
    SvxScope& scope = m_stkScopes.empty() ? m_scopeFile : m_stkScopes.back();
    if (auto it = scope.names.find(strName.UTF8());
        it != scope.names.end() && it->second == pPlaceholder->ID())
        it->second = pEntity->ID();
    if (m_aidScoped.erase(pPlaceholder->ID()) != 0)
        m_aidScoped.insert(pEntity->ID());
    delete pPlaceholder;
    pEntity->SetstrName(strName);
}

CvxEntity* CvxVRMLParser::pNamedNode(const CvxConstantString& strName) const
{
    const auto& names = (m_stkScopes.empty() ? m_scopeFile : m_stkScopes.back()).names;
    if (const auto it = names.find(CvxString(strName).UTF8()); it != names.end())
        return m_pwldTarget->FindEntity(it->second);
    if (!m_stkScopes.empty())
        return nullptr;
    CvxEntity* pEntity = m_pwldTarget->FindEntity(m_pwldTarget->FindID(strName));
    return pEntity != nullptr && m_aidScoped.count(pEntity->ID()) == 0 ? pEntity : nullptr;
}

void CvxVRMLParser::UseName(SvxParserLValue& result, SvxParserLValue& name)
{
    std::unique_ptr<CvxParseIdentifier> pName(Take<CvxParseIdentifier>(name));
    result.pNode = nullptr;
    if (pName == nullptr)
        return;
    if (CvxEntity* pEntity = pNamedNode(pName->strName()))
        result.pNode = new CvxParseUsedNodeValue(pEntity->EntityID(), pName->Position());
    else
        Write(result.iLine, kError, strQuoted(pName->strName()) + Text(u" has not been DEFined."));
}

void CvxVRMLParser::UseInvalid(SvxParserLValue& result, EvxParserMessage message)
{
    result.pNode = nullptr;
    Write(result.iLine, kError, Text(kMessages[message].pszText));
}

// ---- PROTO and EXTERNPROTO
// -------------------------------------------------------------------------------------

void CvxVRMLParser::ProtoName(SvxParserLValue& result, SvxParserLValue& name)
{
    std::unique_ptr<CvxParseIdentifier> pName(Take<CvxParseIdentifier>(name));
    result.pNode = nullptr;
    if (pName == nullptr)
        return;
    std::unique_ptr<CvxParseVRMLNode> pUser(
        CvxParseVRMLNode::Create(Text(kUserProtoName), m_pwldProtos, result.iLine));
    CvxEntity* pUserEntity = pUser != nullptr ? pUser->pEntity() : nullptr;
    if (pUserEntity == nullptr)
    {
        Write(ScannerLine(), kError,
              Text(u"Cannot create a new User PROTO (No system UserPROTO found) : ") + pName->strName());
        return;
    }
    CvxEntity* pProto = DuplicateEntity(pUserEntity);
    // Its instances are copies of it: scripts see the PROTO's name as their node type.
    EnsureEventInfo(pProto).SetstrNodeType(pName->strName());
    if (m_stkProtos.empty())
    {
        pProto->SetstrName(pName->strName());
        pProto->LinkLastChild(pUserProtoRoot(true));
    }
    else
    {
        // The enclosing definition's name is its full path already: A#B, then A#B#C. The definition lies
        // beside the file's own, not below the one it is defined in, whose instances copy all that hangs
        // below it and draw it: an instance carries no definitions of its own.
        const CvxString strQualified = m_stkProtos.back()->strName() + Text(u"#") + pName->strName();
        pProto->SetstrName(strQualified);
        pProto->LinkLastChild(pUserProtoRoot(true));
    }
    m_stkProtos.push_back(pProto);
    m_stkScopes.push_back(SvxScope{{}, std::move(m_aRoutes)});
    m_aRoutes.clear();
    result.pNode = new CvxParseVRMLNode(pProto, 0);
}

void CvxVRMLParser::ProtoNameInvalid(SvxParserLValue& result, EvxParserMessage message)
{
    result.pNode = nullptr;
    SyntaxMessage(message);
}

void CvxVRMLParser::BuildInterfaceList(CvxEntity* pEntity, SvxParserLValue* pInterfaces)
{
    std::unique_ptr<CvxParseVRMLTreeNode> pList(pInterfaces != nullptr ? Take(*pInterfaces) : nullptr);
    if (pEntity == nullptr)
        return;
    CvxAttrEventInfo& table = EnsureEventInfo(pEntity);
    if (pList == nullptr)
        return;
    for (IvxChildren it(pList.get()); it.This() != nullptr; it.Next())
        if (auto* pDeclaration = dynamic_cast<CvxParseVRMLInterface*>(it.This());
            pDeclaration != nullptr && fNewInterfaceName(table, *pDeclaration))
        {
            CvxVRMLEvent* pEvent = BuildInterfaceEvent(table, *pDeclaration);
            if (pEvent != nullptr && pDeclaration->Value() != nullptr &&
                pDeclaration->Value()->Type() == pEvent->EventType())
                pEvent->ForceSetValue(pDeclaration->Value()->Data(), pDeclaration->Value()->Size(),
                                      m_pwldTarget, 0);
        }
}

void CvxVRMLParser::ProtoInterface(SvxParserLValue& result, SvxParserLValue* pInterfaces)
{
    auto* pNode = Peek<CvxParseVRMLNode>(result);
    BuildInterfaceList(pNode != nullptr ? pNode->pEntity() : nullptr, pInterfaces);
}

void CvxVRMLParser::ProtoBody(SvxParserLValue& result, SvxParserLValue* pStatements)
{
    std::unique_ptr<CvxParseVRMLTreeNode> pList(pStatements != nullptr ? Take(*pStatements) : nullptr);
    auto* pNode = Peek<CvxParseVRMLNode>(result);
    CvxEntity* pProto = pNode != nullptr ? pNode->pEntity() : nullptr;
    // Only a definition that made its entity was pushed.
    if (pProto == nullptr || m_stkProtos.empty() || m_stkProtos.back() != pProto)
        return;
    if (pList != nullptr)
    {
        // The routes of the body join its nodes now, before any instance is copied from them; a route after
        // the body's last node would otherwise wait for the next node statement outside it and reach only
        // the definition.
        ResolveRoutes();
        // Only the body's nodes hang below the definition (the PROTOs and EXTERNPROTOs declared in it lie
        // beside it), so its first child is the body's first node, which stands for its instances.
        CvxAttrEventInfo* pTable = CvxAttrEventInfo::FindOn(pProto);
        for (IvxChildren it(pList.get()); it.This() != nullptr; it.Next())
            if (auto* pValue = dynamic_cast<CvxParseSFNodeValue*>(it.This()))
                if (CvxEntity* pEntity = m_pwldTarget->FindEntity(pValue->Value().ID()))
                {
                    pEntity->UnLink();
                    pEntity->LinkLastChild(pProto);
                    CvxAttrEventInfo* pBodyTable = CvxAttrEventInfo::FindOn(pEntity);
                    if (pTable != nullptr && pTable->NodeType() == 0 && pBodyTable != nullptr)
                        pTable->SetNodeType(-pBodyTable->NodeType());
                }
        pList.reset();
        if (CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser())
            pBrowser->FlushEvents();
        CompleteNode(pProto, true);
    }
    m_stkProtos.pop_back();
    m_aRoutes = std::move(m_stkScopes.back().aOuterRoutes);
    m_stkScopes.pop_back();
}

void CvxVRMLParser::ExternProtoName(SvxParserLValue& result, SvxParserLValue& name)
{
    std::unique_ptr<CvxParseIdentifier> pName(Take<CvxParseIdentifier>(name));
    result.pNode = nullptr;
    if (pName == nullptr)
        return;
    CvxWriteLock lock(&m_pwldTarget->Lock());
    // Declared in a PROTO's body, it is named and placed as a PROTO defined there is, so that the body finds
    // it and the instances of the enclosing PROTO do not carry it.
    const CvxString strName = m_stkProtos.empty()
                                  ? CvxString(pName->strName())
                                  : m_stkProtos.back()->strName() + Text(u"#") + pName->strName();
    auto* pStub = new CvxEntity(m_pwldTarget, strName);
    pStub->LinkLastChild(pUserProtoRoot(true));
    result.pNode = new CvxParseVRMLNode(pStub, pName->Position());
}

void CvxVRMLParser::ExternProtoNameInvalid(SvxParserLValue& result, EvxParserMessage message)
{
    ProtoNameInvalid(result, message);
}

void CvxVRMLParser::ExternProto(SvxParserLValue& result, SvxParserLValue* pInterfaces, SvxParserLValue& urls)
{
    std::unique_ptr<CvxParseValue> pURLs(Take<CvxParseValue>(urls));
    auto* pNode = Peek<CvxParseVRMLNode>(result);
    CvxEntity* pStub = pNode != nullptr ? pNode->pEntity() : nullptr;
    BuildInterfaceList(pStub, pInterfaces);
    if (pStub == nullptr)
        return;
    // Its copies carry the prototype's name as their node type, as a PROTO's do; the loader also knows
    // copies made after the parse by it.
    EnsureEventInfo(pStub).SetstrNodeType(pStub->strName());
    // The loader that fetches and binds the definition takes the declaration from here.
    SvxExternProtoDeclaration declaration;
    declaration.strName = pStub->strName();
    declaration.idStub = pStub->EntityID();
    declaration.idWorld = m_pwldTarget->ID();
    if (auto* pList = dynamic_cast<CvxParseMFValue<SvxVRMLSFString>*>(pURLs.get()))
        if (const CvxObjectDynArray<SvxVRMLSFString>* pArray = pList->Value().pObject())
            for (int32_t i = 0; i < pArray->Count(); ++i)
                if (const auto* pURL = pArray->At(i).pObject())
                {
                    if (i == 0)
                        declaration.strURL = *pURL;
                    else
                        declaration.astrFurtherURLs.push_back(*pURL);
                }
    m_aExternProtos.push_back(std::move(declaration));
}

// ---- declarations
// ----------------------------------------------------------------------------------------------

void CvxVRMLParser::Declared(SvxParserLValue& result, SvxParserLValue& name)
{
    result.pNode = Take(name);
    m_eLookupMode = evxLookupAll;
}

void CvxVRMLParser::NamedField(SvxParserLValue& result, int32_t iType)
{
    std::unique_ptr<CvxParseIdentifier> pName(Take<CvxParseIdentifier>(result));
    if (pName != nullptr)
        result.pNode =
            new CvxParseVRMLNamedField(static_cast<EvxEventType>(iType), pName->strName(), result.iLine);
}

void CvxVRMLParser::NamedFieldWithValue(SvxParserLValue& result, int32_t iType, SvxParserLValue& value)
{
    std::unique_ptr<CvxParseIdentifier> pName(Take<CvxParseIdentifier>(result));
    CvxParseValue* pValue = TakeValue(iType, value);
    if (pName == nullptr)
    {
        delete pValue;
        return;
    }
    result.pNode = new CvxParseVRMLNamedFieldWithValue(static_cast<EvxEventType>(iType), pName->strName(),
                                                       pValue, result.iLine);
}

void CvxVRMLParser::Interface(SvxParserLValue& result, SvxParserLValue& declaration,
                              EvxVRMLInterfaceKind kind)
{
    result.pNode = nullptr;
    CvxParseVRMLTreeNode* pNode = Take(declaration);
    if (auto* pWithValue = dynamic_cast<CvxParseVRMLNamedFieldWithValue*>(pNode))
    {
        result.pNode = new CvxParseVRMLInterface(*pWithValue, kind);
        pWithValue->ReleaseValue();
    }
    else if (auto* pNamed = dynamic_cast<CvxParseVRMLNamedField*>(pNode))
        result.pNode = new CvxParseVRMLInterface(*pNamed, kind);
    delete pNode;
}

CvxVRMLEvent* CvxVRMLParser::BuildInterfaceEvent(CvxAttrEventInfo& table,
                                                 const CvxParseVRMLInterface& declaration)
{
    CvxVRMLEvent* pEvent = nullptr;
    const CvxConstantString* pSignature = &declaration.strInSignature();
    switch (declaration.Kind())
    {
    case evxInterfaceEventIn:
        pEvent = declaration.CreateEventIn();
        break;
    case evxInterfaceEventOut:
        pSignature = &declaration.strOutSignature();
        pEvent = declaration.CreateEventOut();
        break;
    case evxInterfaceField:
        pEvent = declaration.CreateField();
        break;
    case evxInterfaceExposedField:
        pEvent = declaration.CreateExposedField();
        break;
    }
    if (pEvent == nullptr)
        return nullptr;
    CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::Find(declaration.strName(), *pSignature);
    if (pSymbol == nullptr)
        pSymbol = CvxRegistrySymbol::Create(declaration.strName(), *pSignature);
    pEvent->SetPublicID(pSymbol->ID());
    table.apEvents()[table.cElements()] = pEvent;
    return pEvent;
}

// ---- ROUTE
// ---------------------------------------------------------------------------------------------------

void CvxVRMLParser::Route(SvxParserLValue& result, SvxParserLValue& source, SvxParserLValue& sourceEvent,
                          SvxParserLValue& destination, SvxParserLValue& destinationEvent)
{
    std::unique_ptr<CvxParseIdentifier> pSource(Take<CvxParseIdentifier>(source));
    std::unique_ptr<CvxParseIdentifier> pSourceEvent(Take<CvxParseIdentifier>(sourceEvent));
    std::unique_ptr<CvxParseIdentifier> pDestination(Take<CvxParseIdentifier>(destination));
    std::unique_ptr<CvxParseIdentifier> pDestinationEvent(Take<CvxParseIdentifier>(destinationEvent));
    result.pNode = nullptr;
    m_eLookupMode = evxLookupAll;
    if (!pSource || !pSourceEvent || !pDestination || !pDestinationEvent)
        return;
    m_aRoutes.push_back(SvxRoute{pDestination->strName(), pSource->strName(), pDestinationEvent->strName(),
                                 pSourceEvent->strName(), result.iLine});
}

void CvxVRMLParser::RouteInNodeList(SvxParserLValue& route)
{
    Write(route.iLine, kWarning, Text(u"This is not a valid location for a ROUTE."));
}

void CvxVRMLParser::ResolveRoutes()
{
    for (auto it = m_aRoutes.rbegin(); it != m_aRoutes.rend(); ++it)
    {
        const SvxRoute& route = *it;
        CvxEntity* pSource = pNamedNode(route.strSourceNode);
        CvxEntity* pDestination = pNamedNode(route.strDestinationNode);
        if (pSource == nullptr)
            Write(route.iLine, kError, Text(u"Invalid ROUTE source node ") + strQuoted(route.strSourceNode));
        if (pDestination == nullptr)
            Write(route.iLine, kError,
                  Text(u"Invalid ROUTE destination node ") + strQuoted(route.strDestinationNode));
        if (pSource == nullptr || pDestination == nullptr)
            continue;
        CvxAttrEventInfo* pSourceTable = CvxAttrEventInfo::FindOn(pSource);
        CvxAttrEventInfo* pDestinationTable = CvxAttrEventInfo::FindOn(pDestination);
        CvxVRMLEvent* pOut =
            pSourceTable != nullptr ? pSourceTable->FindEventOut(route.strSourceEvent) : nullptr;
        CvxVRMLEvent* pIn = pDestinationTable != nullptr
                                ? pDestinationTable->FindEventIn(route.strDestinationEvent)
                                : nullptr;
        if (pOut == nullptr)
            Write(route.iLine, kError,
                  Text(u"Invalid ROUTE source event ") + strQuoted(route.strSourceEvent));
        if (pIn == nullptr)
            Write(route.iLine, kError,
                  Text(u"Invalid ROUTE destination event ") + strQuoted(route.strDestinationEvent));
        if (pOut == nullptr || pIn == nullptr)
            continue;
        if (pOut->EventType() != pIn->EventType())
        {
            Write(route.iLine, kError,
                  Text(u"Incompatible ROUTE events \"") + route.strSourceNode + Text(u".") +
                      route.strSourceEvent + Text(u" -> ") + route.strDestinationNode + Text(u".") +
                      route.strDestinationEvent);
            continue;
        }
        if (auto* pEventOut = dynamic_cast<CvxVRMLEventOutBase*>(pOut))
            pEventOut->AddRoute(pDestination->ID(), pIn->PublicID());
        else if (auto* pExposed = dynamic_cast<CvxVRMLExposedFieldBase*>(pOut))
            pExposed->AddRoute(pDestination->ID(), pIn->PublicID());
    }
    m_aRoutes.clear();
}

// ---- nodes
// ---------------------------------------------------------------------------------------------------

void CvxVRMLParser::NodeTypeName(SvxParserLValue& result)
{
    auto* pName = Peek<CvxParseIdentifier>(result);
    if (pName == nullptr)
        return;
    CvxParseVRMLNode* pNode = CvxParseVRMLNode::Create(pName->strName(), m_pwldProtos, pName->Position());
    if (pNode == nullptr)
    {
        Write(ScannerLine(), kError, Text(u"Unrecognised node type ") + strQuoted(pName->strName()));
        return;
    }
    delete pName;
    result.pNode = pNode;
    PushNodeType(pNode);
}

void CvxVRMLParser::NodeTypeProto(SvxParserLValue& result)
{
    PushNodeType(Peek<CvxParseVRMLNode>(result));
}

void CvxVRMLParser::ConnectIS(CvxVRMLEvent* pEvent, int32_t idEntity, CvxVRMLEvent* pInterface)
{
    if (dynamic_cast<CvxVRMLEventInBase*>(pInterface) != nullptr)
        pEvent->AddDestination(idEntity, pEvent->PublicID());
    else if (dynamic_cast<CvxVRMLFieldBase*>(pInterface) != nullptr ||
             dynamic_cast<CvxVRMLExposedFieldBase*>(pInterface) != nullptr)
    {
        pInterface->AddDestination(idEntity, pEvent->PublicID());
        pInterface->ReSetValue(m_pwldTarget);
    }
    // A Script's eventOut sends out of the PROTO's as any node's does: what the script sends on it leaves
    // the instance.
    else if (dynamic_cast<CvxVRMLEventOutBase*>(pInterface) != nullptr &&
             dynamic_cast<CvxVRMLEventOutBase*>(pEvent) != nullptr && !m_stkProtos.empty())
        pEvent->AddDestination(m_stkProtos.back()->ID(), pInterface->PublicID());
}

bool CvxVRMLParser::fSameTypeIS(CvxVRMLEvent& event, CvxVRMLEvent& interface, int32_t iLine)
{
    if (event.EventType() == interface.EventType())
        return true;
    Write(iLine, kError,
          strQuoted(event.strName()) + Text(u" (") + event.strTypeName() + Text(u") IS ") +
              strQuoted(interface.strName()) + Text(u" (") + interface.strTypeName() +
              Text(u"): IS joins fields of one type only [section 4.8.3]."));
    return false;
}

bool CvxVRMLParser::fNewInterfaceName(CvxAttrEventInfo& table, const CvxParseVRMLInterface& declaration)
{
    // An exposedField x also answers to set_x and x_changed: those names clash with it too.
    const std::string strName = declaration.strName().UTF8();
    auto fTaken = [&](const std::string& strOther)
    { return table.FindEvent(CvxString::FromUTF8(strOther)) != nullptr; };
    auto fExposed = [&](const std::string& strOther)
    { return table.FindExposedField(CvxString::FromUTF8(strOther)) != nullptr; };
    constexpr std::string_view kSet = "set_", kChanged = "_changed";
    const bool fClash = fTaken(strName) ||
                        (declaration.Kind() == evxInterfaceExposedField &&
                         (fTaken(std::string(kSet) + strName) || fTaken(strName + std::string(kChanged)))) ||
                        (strName.size() > kSet.size() && strName.starts_with(kSet) &&
                         fExposed(strName.substr(kSet.size()))) ||
                        (strName.size() > kChanged.size() && strName.ends_with(kChanged) &&
                         fExposed(strName.substr(0, strName.size() - kChanged.size())));
    if (!fClash)
        return true;
    Write(declaration.Position(), kError,
          strQuoted(declaration.strName()) +
              Text(u" is declared already: the names of an interface are all different [section 4.8.2]."));
    return false;
}

void CvxVRMLParser::ApplyBody(CvxEntity* pEntity, CvxAttrEventInfo& table, CvxParseVRMLNode& type,
                              CvxParseVRMLTreeNode& body)
{
    if (m_fCheckCompliance)
        type.CheckNodeCompliance(&body, m_pErrors);
    const bool fScript = dynamic_cast<CvxParseVRMLScriptNode*>(&type) != nullptr;
    for (IvxChildren it(&body); it.This() != nullptr; it.Next())
    {
        auto* pIndex = dynamic_cast<CvxParseVRMLFieldIndex*>(it.This());
        if (pIndex != nullptr && pIndex->Index() >= 0 && pIndex->Index() < table.cElements())
        {
            CvxVRMLEvent* pEvent = table[pIndex->Index()];
            CvxDAGNode* pFirst = pIndex->Child();
            if (pEvent == nullptr || pFirst == nullptr)
                continue;
            // A value of another type than the field's (what recovery from a syntax error can leave) is not
            // given to the field: its bytes are not the field's kind of value.
            if (auto* pValue = dynamic_cast<CvxParseValue*>(pFirst))
            {
                if (pValue->Type() == pEvent->EventType())
                    pEvent->SetValue(pValue->Data(), pValue->Size(), 0.0, m_pwldTarget, 0, 0);
            }
            else if (auto* pField = dynamic_cast<CvxParseVRMLField*>(pFirst);
                     pField != nullptr && fSameTypeIS(*pEvent, *pField->Event(), pField->Position()))
                ConnectIS(pEvent, pEntity->ID(), pField->Event());
            continue;
        }
        if (!fScript)
        {
            Write(ScannerLine(), kError, Text(u"Script properties on non-script node."));
            continue;
        }
        if (auto* pDeclaration = dynamic_cast<CvxParseVRMLInterface*>(it.This());
            pDeclaration != nullptr && fNewInterfaceName(table, *pDeclaration))
        {
            CvxVRMLEvent* pEvent = BuildInterfaceEvent(table, *pDeclaration);
            if (pEvent == nullptr)
                continue;
            if (pDeclaration->Value() != nullptr && pDeclaration->Value()->Type() == pEvent->EventType())
                pEvent->ForceSetValue(pDeclaration->Value()->Data(), pDeclaration->Value()->Size(),
                                      m_pwldTarget, 0);
            if (auto* pField = dynamic_cast<CvxParseVRMLField*>(pDeclaration->Child());
                pField != nullptr && fSameTypeIS(*pEvent, *pField->Event(), pField->Position()))
                ConnectIS(pEvent, pEntity->ID(), pField->Event());
        }
    }
}

void CvxVRMLParser::Node(SvxParserLValue& result, SvxParserLValue* pBodyValue)
{
    std::unique_ptr<CvxParseVRMLTreeNode> pBody(pBodyValue != nullptr ? Take(*pBodyValue) : nullptr);
    auto* pType = Peek<CvxParseVRMLNode>(result);
    if (pType == nullptr)
        return; // an unrecognised type: nothing was pushed, no node
    std::unique_ptr<CvxParseVRMLNode> pOwnedType(pType);
    result.pNode = nullptr;
    CvxEntity* pPrototype = m_stkNodes.empty() ? nullptr : m_stkNodes.back();
    if (!m_stkNodes.empty())
        m_stkNodes.pop_back();
    // A built-in type whose prototype is missing makes no node either.
    if (pPrototype == nullptr)
    {
        Write(ScannerLine(), kError, Text(u"Unrecognised node type ") + strQuoted(pType->strName()));
        return;
    }
    CvxEntity* pEntity = DuplicateEntity(pPrototype);
    if (pBody != nullptr)
        if (CvxAttrEventInfo* pTable = CvxAttrEventInfo::FindOn(pEntity))
            ApplyBody(pEntity, *pTable, *pType, *pBody);
    result.pNode = new CvxParseSFNodeValue(pEntity->EntityID(), pType->Position());
    CompleteNode(pEntity, pBody != nullptr);
    if (m_fCheckCompliance && dynamic_cast<CvxParseVRMLNavigationInfoNode*>(pType) != nullptr)
        m_aPlacedChecks.emplace_back(pEntity->ID(), pType->Position());
}

void CvxVRMLParser::FieldIs(SvxParserLValue& result, SvxParserLValue& isName)
{
    CvxParseVRMLTreeNode* pField = Take(isName);
    if (pField != nullptr && result.pNode != nullptr)
        pField->LinkLastChild(result.pNode);
    else
        delete pField;
    m_eLookupMode = evxLookupAll;
}

void CvxVRMLParser::InterfaceIs(SvxParserLValue& result, SvxParserLValue& isName)
{
    FieldIs(result, isName);
}

void CvxVRMLParser::DeleteNodeEntities(CvxParseVRMLTreeNode* pTree)
{
    if (pTree == nullptr)
        return;
    std::vector<CvxEntity*> entities;
    auto consider = [&](CvxDAGNode* p)
    {
        auto* pValue = dynamic_cast<CvxParseSFNodeValue*>(p);
        if (pValue != nullptr && dynamic_cast<CvxParseUsedNodeValue*>(p) == nullptr)
            if (CvxEntity* pEntity = m_pwldTarget->FindEntity(pValue->Value().ID()))
                entities.push_back(pEntity);
    };
    consider(pTree);
    for (IvxChildren it(pTree); it.This() != nullptr; it.Next())
        consider(it.This());
    CvxWriteLock lock(&m_pwldTarget->Lock());
    for (CvxEntity* pEntity : entities)
        delete pEntity;
}

void CvxVRMLParser::NotAMember(SvxParserLValue& result, SvxParserLValue* pValue, bool fNodes)
{
    std::unique_ptr<CvxParseIdentifier> pName(Take<CvxParseIdentifier>(result));
    std::unique_ptr<CvxParseVRMLTreeNode> pDropped(pValue != nullptr ? Take(*pValue) : nullptr);
    const CvxString strName = pName != nullptr ? CvxString(pName->strName()) : CvxString();
    CvxEntity* pTop = m_stkNodes.empty() ? nullptr : m_stkNodes.back();
    Write(result.iLine, kError,
          strQuoted(strName) + Text(u" is not a member of ") +
              (pTop != nullptr ? strQuoted(pTop->strName()) : Text(u"Unknown node type")));
    if (fNodes)
        DeleteNodeEntities(pDropped.get());
    result.pNode = new CvxParseVRMLTreeNode(result.iLine);
}

void CvxVRMLParser::ScriptFieldWithoutValue(SvxParserLValue& result)
{
    std::unique_ptr<CvxParseVRMLInterface> pDeclaration(Take<CvxParseVRMLInterface>(result));
    if (pDeclaration != nullptr)
        Write(pDeclaration->Position(), kError,
              strQuoted(pDeclaration->strName()) +
                  Text(u" Script field declarations must have a default value."));
    result.pNode = new CvxParseVRMLTreeNode(result.iLine);
}

// ---- values
// --------------------------------------------------------------------------------------------------

void CvxVRMLParser::FieldAssignment(SvxParserLValue& result, int32_t iType, SvxParserLValue& value)
{
    CvxParseValue* pValue = TakeValue(iType, value);
    if (pValue != nullptr && result.pNode != nullptr)
        pValue->LinkLastChild(result.pNode);
    else
        delete pValue;
}

CvxParseValue* CvxVRMLParser::TakeValue(int32_t iType, SvxParserLValue& v)
{
    const int32_t iLine = v.iLine;
    switch (iType)
    {
    case evxSFBool:
        return new CvxParseSFBoolValue(v.aNumbers[0].i, iLine);
    case evxSFColor:
        return new CvxParseSFColorValue(F(v, 0), F(v, 1), F(v, 2), 1.0f, iLine);
    case evxSFFloat:
        return new CvxParseSFFloatValue(F(v, 0), iLine);
    case evxSFInt32:
        return new CvxParseSFInt32Value(v.aNumbers[0].i, iLine);
    case evxSFRotation:
        return new CvxParseSFRotationValue(F(v, 0), F(v, 1), F(v, 2), F(v, 3), iLine);
    case evxSFTime:
        return new CvxParseSFTimeValue(v.dNumber, iLine);
    case evxSFVec2f:
        return new CvxParseSFVec2fValue(F(v, 0), F(v, 1), iLine);
    case evxSFVec3f:
        return new CvxParseSFVec3fValue(F(v, 0), F(v, 1), F(v, 2), iLine);
    default:
        return Take<CvxParseValue>(v);
    }
}

void CvxVRMLParser::Numbers(SvxParserLValue& result, const SvxParserLValue& a, const SvxParserLValue& b)
{
    result.aNumbers[0].f = F(a, 0);
    result.aNumbers[1].f = F(b, 0);
}

void CvxVRMLParser::Numbers(SvxParserLValue& result, const SvxParserLValue& a, const SvxParserLValue& b,
                            const SvxParserLValue& c)
{
    Numbers(result, a, b);
    result.aNumbers[2].f = F(c, 0);
}

void CvxVRMLParser::Numbers(SvxParserLValue& result, const SvxParserLValue& a, const SvxParserLValue& b,
                            const SvxParserLValue& c, const SvxParserLValue& d)
{
    Numbers(result, a, b, c);
    result.aNumbers[3].f = F(d, 0);
}

void CvxVRMLParser::Image(SvxParserLValue& result, const SvxParserLValue& width,
                          const SvxParserLValue& height, const SvxParserLValue& components,
                          SvxParserLValue* pPixels)
{
    std::unique_ptr<CvxParseMultiValue<SvxVRMLSFInt32>> pList(
        pPixels != nullptr ? Take<CvxParseMultiValue<SvxVRMLSFInt32>>(*pPixels) : nullptr);
    std::vector<int32_t> pixels;
    if (pList != nullptr)
        for (int32_t i = 0; i < pList->Count(); ++i)
            pixels.push_back(pList->At(i).m_value);
    result.pNode = CvxParseSFImageValue::Make(width.aNumbers[0].i, height.aNumbers[0].i,
                                              components.aNumbers[0].i, pixels.data(),
                                              static_cast<int32_t>(pixels.size()), result.iLine, m_pErrors);
}

void CvxVRMLParser::NodeValueLine(SvxParserLValue& result)
{
    if (result.pNode != nullptr)
        result.iLine = result.pNode->Position();
}

void CvxVRMLParser::NewMulti(SvxParserLValue& result, int32_t iType)
{
    // The element's value may carry the elements read with it (its own first).
    const std::unique_ptr<CvxParseNumberRun> pRun(Take<CvxParseNumberRun>(result));
    WithNumericElement(iType,
                       [&](auto sample)
                       {
                           using S = decltype(sample);
                           auto* pList = new CvxParseMultiValue<S>(result.iLine);
                           result.pNode = pList;
                           if (pRun == nullptr)
                               pList->Append(Element<S>(result.aNumbers));
                           else
                               AppendElements(*pList, *pRun, result.iLine);
                       });
}

void CvxVRMLParser::AppendMulti(SvxParserLValue& result, int32_t iType, SvxParserLValue& element)
{
    const std::unique_ptr<CvxParseNumberRun> pRun(Take<CvxParseNumberRun>(element));
    WithNumericElement(iType,
                       [&](auto sample)
                       {
                           using S = decltype(sample);
                           // The list symbol's value is always the list its first element made.
                           auto* pList = static_cast<CvxParseMultiValue<S>*>(result.pNode);
                           if (pList == nullptr)
                               return;
                           if (pRun != nullptr)
                               AppendElements(*pList, *pRun, element.iLine);
                           else if (fTakesAnother(*pList, pList->Count(), element.iLine))
                               pList->Append(Element<S>(element.aNumbers));
                       });
}

template <class S>
void CvxVRMLParser::AppendElements(CvxParseMultiValue<S>& list, const CvxParseNumberRun& run, int32_t iLine)
{
    // The scanner was given the room left, so all of them fit; a refusal would still be reported.
    const int32_t c = std::min(run.cElements(), std::max(m_cMaxFieldValues - list.Count(), 0));
    list.Reserve(list.Count() + c);
    for (int32_t i = 0; i < c; ++i)
        list.Append(Element<S>(run.Element(i)));
    if (c < run.cElements())
        fTakesAnother(list, list.Count(), iLine);
}

void CvxVRMLParser::SingleMF(SvxParserLValue& result, int32_t iType)
{
    if (iType == evxMFNode || iType == evxMFString)
    {
        CvxParseVRMLTreeNode* pElement = Take(result);
        CvxParseVRMLTreeNode list(result.iLine);
        if (pElement != nullptr)
            pElement->LinkLastChild(&list);
        if (iType == evxMFNode)
            result.pNode =
                new CvxParseMFValue<SvxVRMLSFNode>(MakeListArray<CvxParseSFNodeValue>(list), result.iLine);
        else
            result.pNode = new CvxParseMFValue<SvxVRMLSFString>(MakeListArray<CvxParseSFStringValue>(list),
                                                                result.iLine);
        return;
    }
    NewMulti(result, iType);
    SvxParserLValue list = result;
    CloseMF(result, iType, list);
}

void CvxVRMLParser::EmptyMF(SvxParserLValue& result, int32_t iType)
{
    SvxParserLValue list = result;
    list.pNode = nullptr;
    if (iType == evxMFNode || iType == evxMFString)
    {
        list.pNode = new CvxParseVRMLTreeNode(result.iLine);
        CloseMF(result, iType, list);
        return;
    }
    WithNumericElement(iType,
                       [&](auto sample)
                       {
                           using S = decltype(sample);
                           list.pNode = new CvxParseMultiValue<S>(result.iLine);
                       });
    CloseMF(result, iType, list);
}

void CvxVRMLParser::CloseMF(SvxParserLValue& result, int32_t iType, SvxParserLValue& list)
{
    std::unique_ptr<CvxParseVRMLTreeNode> pList(Take(list));
    result.pNode = nullptr;
    if (pList == nullptr)
        return;
    const int32_t iLine = result.iLine;
    if (iType == evxMFNode)
        result.pNode = new CvxParseMFValue<SvxVRMLSFNode>(MakeListArray<CvxParseSFNodeValue>(*pList), iLine);
    else if (iType == evxMFString)
        result.pNode =
            new CvxParseMFValue<SvxVRMLSFString>(MakeListArray<CvxParseSFStringValue>(*pList), iLine);
    else
        WithNumericElement(iType,
                           [&](auto sample)
                           {
                               using S = decltype(sample);
                               if (auto* pMulti = dynamic_cast<CvxParseMultiValue<S>*>(pList.get()))
                                   result.pNode = new CvxParseMFValue<S>(pMulti->MakeArray(), iLine);
                           });
}

void CvxVRMLParser::TimesFromFloats(SvxParserLValue& result)
{
    std::unique_ptr<CvxParseMFValue<SvxVRMLSFFloat>> pFloats(Take<CvxParseMFValue<SvxVRMLSFFloat>>(result));
    if (pFloats == nullptr)
        return;
    auto* pArray = new CvxObjectDynArray<SvxVRMLSFTime>();
    CvxVRMLMFValue<SvxVRMLSFTime> times(pArray);
    const CvxObjectDynArray<SvxVRMLSFFloat>* pSource = pFloats->Value().pObject();
    const int32_t c = pSource != nullptr ? pSource->Count() : 0;
    pArray->SetCount(c);
    for (int32_t i = 0; i < c; ++i)
        (*pArray)[i] = SvxVRMLSFTime{static_cast<double>(pSource->At(i).m_value)};
    result.pNode = new CvxParseMFValue<SvxVRMLSFTime>(times, pFloats->Position());
}

} // namespace Quillomere
