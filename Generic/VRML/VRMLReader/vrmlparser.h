// CvxVRMLParser: turns the token stream of one VRML97 file into nodes of a core world. The table-driven
// driver comes from the grammar (vrmlgrammar.y); the rule operations below are its actions: nodes copied from
// their prototypes, DEF and USE, ROUTE, PROTO and EXTERNPROTO declarations and the scene root.
#pragma once

#include "VRMLReader/parservalue.h"
#include "VRMLReader/parsetree.h"
#include "VRMLReader/scanner.h"

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Core/model/attribute.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Quillomere
{

class CvxAttrEventInfo;
class CvxEntity;
class CvxErrorInterface;
class CvxParseVRMLInterface;
class CvxParseVRMLNode;
class CvxVRMLScanner;
class CvxWorld;

// What the next identifier may be: a PROTO type, a field of the node being read or of the PROTO being
// defined, or a plain name (all); only an interface field of the PROTO being defined or a plain name (IS);
// only a plain name (plain).
enum EvxLookupMode : int32_t
{
    evxLookupAll = 0,
    evxLookupIS = 1,
    evxLookupPlain = 2,
};

// The messages the grammar's alternatives write.
enum EvxParserMessage : int32_t
{
    evxMsgSyntax,
    evxMsgVRML1,
    evxMsgOtherHeader,
    evxMsgEmpty,
    evxMsgStatement,
    evxMsgDefQuoted,
    evxMsgDefInvalid,
    evxMsgUseQuoted,
    evxMsgUseInvalid,
    evxMsgProtoQuoted,
    evxMsgProtoInvalid,
    evxMsgInterface,
    evxMsgExternQuoted,
    evxMsgExternInvalid,
    evxMsgBeforeIS,
    evxMsgAfterIS,
    evxMsgTooDeep,
};

// One EXTERNPROTO declaration waiting for its definition: the stub entity, the first URL string (empty when
// the URL list is empty), the URL strings after it, which are tried in order when the ones before fail, and
// the instances copied from the stub so far. Fetching and binding the definition is the EXTERNPROTO loader's;
// the parser only records what it needs.
struct SvxExternProtoDeclaration
{
    CvxString strName;
    CvxEntityID idStub;
    CvxString strURL;
    std::vector<CvxString> astrFurtherURLs;
    int32_t idWorld = 0;
    std::vector<CvxEntityID> aInstances;
};

class CvxVRMLParser : public CvxVRMLScannerClient
{
public:
    // The most values one MF field takes, as many as a property value holds; the rest of a longer list is
    // reported once and skipped.
    static constexpr int32_t kMaxFieldValues = int32_t(1) << 24;

    // One collected ROUTE statement.
    struct SvxRoute
    {
        CvxString strDestinationNode;
        CvxString strSourceNode;
        CvxString strDestinationEvent;
        CvxString strSourceEvent;
        int32_t iLine = 0;
    };

    // Messages go to pErrors (none when null); nodes are copied from pProtos (may be null) into world.
    CvxVRMLParser(CvxVRMLScanner* pScanner, CvxErrorInterface* pErrors, CvxWorld& world, CvxWorld* pProtos);
    CvxVRMLParser(const CvxVRMLParser&) = delete;
    CvxVRMLParser& operator=(const CvxVRMLParser&) = delete;
    ~CvxVRMLParser() override;

    // Reads the whole file: 0 when the scene statement was completed, 1 when the parse stopped early, 2 when
    // the stacks overflowed. Called once.
    int32_t Parse();

    // "parse error" at the first syntax error of each recovery, "parser stack overflow"; nothing here.
    virtual void Error(const CvxConstantString& strText);
    virtual int32_t Scan();
    // Deletes the value's node with its subtree.
    virtual void DiscardValue(SvxParserLValue* pValue);

    // --- the scanner's side
    // ---------------------------------------------------------------------------------
    SvxParserLValue& lvalToken() noexcept override { return m_lvalToken; }
    int32_t LookupIdentifier(const CvxConstantString& strText) override;

    // --- the world's side
    // ------------------------------------------------------------------------------------ A copy of the
    // entity (its subtree, renumbered) in the target world.
    CvxEntity* DuplicateEntity(CvxEntity* pSource);
    void PushNodeType(CvxParseVRMLNode* pNode);
    // Installs the collected routes, last first, and forgets them.
    void ResolveRoutes();
    const std::vector<SvxExternProtoDeclaration>& ExternProtos() const noexcept { return m_aExternProtos; }
    // Whether the nodes' compliance checks run; they do from construction on.
    bool fCheckCompliance() const noexcept { return m_fCheckCompliance; }
    void SetCheckCompliance(bool fCheck) noexcept { m_fCheckCompliance = fCheck; }
    // The most values an MF field takes (kMaxFieldValues unless set lower).
    void SetMaxFieldValues(int32_t cMax) noexcept { m_cMaxFieldValues = cMax; }

    // --- the driver's side (the grammar's actions)
    // ------------------------------------------------------------
    int32_t NextToken(SvxParserLValue& value);
    // The driver found a syntax error: from here on every token goes through the grammar one by one.
    void NoteSyntaxError() noexcept { m_fSyntaxError = true; }
    void SetLookupMode(EvxLookupMode mode) noexcept { m_eLookupMode = mode; }
    void FileMessage(EvxParserMessage message);
    void SyntaxMessage(EvxParserMessage message);
    void NewList(SvxParserLValue& result, SvxParserLValue& element);
    void AppendList(SvxParserLValue& result, SvxParserLValue& element);
    // AppendList for the elements of an MFString or MFNode value, which hold at most kMaxFieldValues.
    void AppendValue(SvxParserLValue& result, SvxParserLValue& element);
    void SceneStatement(SvxParserLValue& statements);
    void DefName(SvxParserLValue& result, SvxParserLValue& name);
    void DefInvalid(SvxParserLValue& result, EvxParserMessage message);
    void DefNode(SvxParserLValue& result, SvxParserLValue& node);
    void UseName(SvxParserLValue& result, SvxParserLValue& name);
    void UseInvalid(SvxParserLValue& result, EvxParserMessage message);
    void ProtoName(SvxParserLValue& result, SvxParserLValue& name);
    void ProtoNameInvalid(SvxParserLValue& result, EvxParserMessage message);
    void ProtoInterface(SvxParserLValue& result, SvxParserLValue* pInterfaces);
    void ProtoBody(SvxParserLValue& result, SvxParserLValue* pStatements);
    void ExternProtoName(SvxParserLValue& result, SvxParserLValue& name);
    void ExternProtoNameInvalid(SvxParserLValue& result, EvxParserMessage message);
    void ExternProto(SvxParserLValue& result, SvxParserLValue* pInterfaces, SvxParserLValue& urls);
    void Interface(SvxParserLValue& result, SvxParserLValue& declaration, EvxVRMLInterfaceKind kind);
    void Route(SvxParserLValue& result, SvxParserLValue& source, SvxParserLValue& sourceEvent,
               SvxParserLValue& destination, SvxParserLValue& destinationEvent);
    void RouteInNodeList(SvxParserLValue& route);
    void NodeTypeName(SvxParserLValue& result);
    void NodeTypeProto(SvxParserLValue& result);
    void Node(SvxParserLValue& result, SvxParserLValue* pBody);
    void FieldIs(SvxParserLValue& result, SvxParserLValue& isName);
    void NotAMember(SvxParserLValue& result, SvxParserLValue* pValue, bool fNodes);
    void ScriptFieldWithoutValue(SvxParserLValue& result);
    void InterfaceIs(SvxParserLValue& result, SvxParserLValue& isName);
    void Declared(SvxParserLValue& result, SvxParserLValue& name);
    void NamedField(SvxParserLValue& result, int32_t iType);
    void NamedFieldWithValue(SvxParserLValue& result, int32_t iType, SvxParserLValue& value);
    void FieldAssignment(SvxParserLValue& result, int32_t iType, SvxParserLValue& value);
    void Numbers(SvxParserLValue& result, const SvxParserLValue& a, const SvxParserLValue& b);
    void Numbers(SvxParserLValue& result, const SvxParserLValue& a, const SvxParserLValue& b,
                 const SvxParserLValue& c);
    void Numbers(SvxParserLValue& result, const SvxParserLValue& a, const SvxParserLValue& b,
                 const SvxParserLValue& c, const SvxParserLValue& d);
    void Image(SvxParserLValue& result, const SvxParserLValue& width, const SvxParserLValue& height,
               const SvxParserLValue& components, SvxParserLValue* pPixels);
    void NodeValueLine(SvxParserLValue& result);
    void SingleMF(SvxParserLValue& result, int32_t iType);
    void EmptyMF(SvxParserLValue& result, int32_t iType);
    void CloseMF(SvxParserLValue& result, int32_t iType, SvxParserLValue& list);
    void NewMulti(SvxParserLValue& result, int32_t iType);
    void AppendMulti(SvxParserLValue& result, int32_t iType, SvxParserLValue& element);
    void TimesFromFloats(SvxParserLValue& result);

private:
    void Write(int32_t iPosition, int32_t iCode, const CvxConstantString& strText);
    CvxString strQuoted(const CvxConstantString& strText) const;
    CvxString strFileName() const;
    int32_t ScannerLine() const;
    // Whether a list of cValues values takes one more; the first refusal is reported at iLine.
    bool fTakesAnother(CvxParseVRMLTreeNode& list, int32_t cValues, int32_t iLine);
    // The parse value of a value symbol of the type (numbers from its slots, or its node taken over); null
    // for NULL.
    CvxParseValue* TakeValue(int32_t iType, SvxParserLValue& value);
    // Builds the event of an interface declaration in the table and gives it its public ID.
    CvxVRMLEvent* BuildInterfaceEvent(CvxAttrEventInfo& table, const CvxParseVRMLInterface& declaration);
    // Connects the node event ev of entity idEntity to the PROTO interface event P (an IS mapping).
    void ConnectIS(CvxVRMLEvent* pEvent, int32_t idEntity, CvxVRMLEvent* pInterface);
    // Sets the body's values on the new node's events.
    void ApplyBody(CvxEntity* pEntity, CvxAttrEventInfo& table, CvxParseVRMLNode& type,
                   CvxParseVRMLTreeNode& body);
    // Calls "_node_complete" on the entity and, when fBelow, on every entity below it.
    void CompleteNode(CvxEntity* pEntity, bool fBelow);
    CvxEntity* pUserProtoRoot(bool fCreate);
    // The node a USE or ROUTE names: inside a PROTO the one its scope DEFed under the name; outside every
    // PROTO the one the file DEFed, else the latest one of the world that no PROTO of the file DEFed; null
    // when there is none.
    CvxEntity* pNamedNode(const CvxConstantString& strName) const;
    // Whether an IS between the node's event and the PROTO's interface event joins events of one type;
    // writes the entry when not.
    bool fSameTypeIS(CvxVRMLEvent& event, CvxVRMLEvent& interface, int32_t iLine);
    // Whether the interface declaration's name is new in the table; writes the entry when not.
    bool fNewInterfaceName(CvxAttrEventInfo& table, const CvxParseVRMLInterface& declaration);
    // The entities of the node values in the subtree, deleted when their own statements made them.
    void DeleteNodeEntities(CvxParseVRMLTreeNode* pTree);
    void BuildInterfaceList(CvxEntity* pEntity, SvxParserLValue* pInterfaces);
    // The node tests that need the scene as linked, run once it is and then forgotten.
    void CheckPlacedNodes();
    // Follows the tokens into the bracketed list of numbers of an MF field assignment.
    void FollowNumberList(int32_t iToken) noexcept;
    // At an element's start inside such a list: the first token of as many whole elements as the scanner
    // reads at once, carrying them all, and the rest of the first element's tokens queued; 0 when it reads
    // none.
    int32_t NextTokenOfElements(SvxParserLValue& value);
    // Appends the elements read at once (never past the limit, which the scanner was given).
    template <class S>
    void AppendElements(CvxParseMultiValue<S>& list, const CvxParseNumberRun& run, int32_t iLine);

    SvxParserLValue m_lvalToken;
    CvxWorld* m_pwldTarget;
    CvxWorld* m_pwldProtos;
    EvxLookupMode m_eLookupMode = evxLookupAll;
    CvxVRMLScanner* m_pScanner;
    CvxErrorInterface* m_pErrors;
    bool m_fCheckCompliance = true;
    int32_t m_cMaxFieldValues = kMaxFieldValues;
    std::vector<CvxEntity*> m_stkNodes;
    std::vector<CvxEntity*> m_stkProtos;
    // The name scope of each PROTO on the stack: the DEF names of its interface's default values and its
    // body, with the entities they name (a PROTO sees no other names, so a USE or ROUTE inside it finds only
    // these), and the routes collected outside it before it began, installed after the next node statement
    // outside it as if it were not there.
    struct SvxScope
    {
        std::unordered_map<std::string, int32_t> names;
        std::vector<SvxRoute> aOuterRoutes;
    };
    std::vector<SvxScope> m_stkScopes;
    // The file's own scope, outside every PROTO, and the nodes DEFed inside PROTOs, which a name looked up
    // outside them never finds (a world read before may still name other nodes).
    SvxScope m_scopeFile;
    std::unordered_set<int32_t> m_aidScoped;
    std::vector<SvxExternProtoDeclaration> m_aExternProtos;
    int32_t m_idNodeComplete = -1;
    std::vector<SvxRoute> m_aRoutes;
    // The NavigationInfo nodes read (entity ID and line) whose placement is tested when the scene is linked.
    std::vector<std::pair<int32_t, int32_t>> m_aPlacedChecks;

    // The bracketed list of numbers being read. Without a syntax error every token read was shifted, so after
    // an MF field's name and "[" only its elements or "]" can follow, and whole elements of numbers may skip
    // the grammar: each becomes the list's element, as the value rules would make it.
    enum EvxNumberListState : int32_t
    {
        evxListNone,
        evxListField, // after the field's name
        evxListOpen,  // after its "["
    };
    EvxNumberListState m_eListState = evxListNone;
    int32_t m_iListArity = 0;
    bool m_fListIntegers = false;
    int32_t m_cListNumbers = 0;  // of the element being read
    int32_t m_cListElements = 0; // that the list holds
    bool m_fSyntaxError = false;
    SvxNumberElements m_elements;
    int32_t m_iQueued = 0;
    int32_t m_cQueued = 0;
};

} // namespace Quillomere
