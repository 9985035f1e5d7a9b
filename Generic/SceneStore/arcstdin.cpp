// The scene file reader: CvxArchiveStdIn reads the text form (".QWS") and holds the Load that every scene
// form shares: modules, registry ID maps, the entity tree with its attributes, renumbering, initialisation.
#include "SceneStore/arcstdin.h"

#include "SceneStore/scenestore.h"

#include "Core/io/stream.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <new>
#include <vector>

namespace Quillomere
{

namespace
{

// Turns a scene file into a world. The stream feeds a scanner, ReadToken turns the scanned names
// into property descriptions, and the steps of Load switch on the ID of the token just read. The
// registry sections fill m_renumber with pairs of file ID and run-time ID, which the tree steps
// then look up, so a type has to be listed before the attributes that use it. Entities and
// attributes add their own IDs to the same table while the tree is read. The file IDs still left
// in the tree are replaced in one last walk before the world is initialised.
const char16_t* const kInputTokensPath = RegistryPaths::kArchiveInputStandard;
const char16_t* const kOpcodesPrefix = RegistryPaths::kHxlExecutorOpCodesPrefix;

[[noreturn]] void ThrowNoStream()
{
    // The code-0 failure names no text and no source file.
    throw XvxArchive();
}

// The stream to read, which must have opened.
std::unique_ptr<CvxInputStream> CheckedStream(CvxInputStream* pStream, const CvxURL& url)
{
    // Owned from the first statement on, so the stream is released when either check below throws.
    std::unique_ptr<CvxInputStream> p(pStream);
    if (p == nullptr)
        throw TvxNoStream(url, false);
    // Tested before the scanner is built on the stream. The exception is made from *p while p
    // still holds it.
    if (p->Fail())
        throw TvxStreamFailure(*p);
    return p;
}

// The token table of the readers, from the registered input description.
CvxSceneTokenTable InputTokens()
{
    // No registry, or an entry that is no description, leaves pDescription null; the completeness
    // test below then decides for both cases.
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    const CvxDescription* pDescription =
        pRegistry != nullptr
            ? dynamic_cast<const CvxDescription*>(pRegistry->Find(CvxString(kInputTokensPath)))
            : nullptr;
    CvxSceneTokenTable table(pDescription);
    // Thrown from the constructor's initialiser list, so no reader comes into being with an
    // incomplete table, and the stream member built before it is released.
    if (!table.IsComplete())
        ThrowNoStream();
    return table;
}

} // namespace

// m_scanner refers to *m_pStream, so the header must go on declaring m_pStream before it: members
// are built in the order of their declarations, not of this list.
CvxArchiveStdIn::CvxArchiveStdIn(CvxURL& url)
    : m_url(url), m_pStream(CheckedStream(url.GetIStream(), url)), m_scanner(*m_pStream),
      m_tokens(InputTokens())
{
    // Hands the default limits to the stream and the scanner, so they hold even when the caller
    // sets none. The argument is the member itself, which makes the assignment in SetLimits a
    // self-assignment.
    SetLimits(m_limits);
}

// The released pointer goes straight into CheckedStream, which takes ownership before it tests
// anything.
CvxArchiveStdIn::CvxArchiveStdIn(std::unique_ptr<CvxInputStream> pStream, const CvxURL& url)
    : m_url(url), m_pStream(CheckedStream(pStream.release(), url)), m_scanner(*m_pStream),
      m_tokens(InputTokens())
{
    SetLimits(m_limits);
}

CvxArchiveStdIn::~CvxArchiveStdIn() = default;

void CvxArchiveStdIn::SetLimits(const SvxSceneLimits& limits)
{
    // The stream and the scanner are told their limits here. Changing m_limits alone would reach
    // neither of them.
    m_limits = limits;
    m_pStream->SetByteLimit(limits.cMaxFileBytes);
    m_scanner.SetMaxStringLength(limits.cMaxStringLength);
}

// --- tokens and values of the text form --------------------------------------------------------------------

const CvxAttributeProperty* CvxArchiveStdIn::FindSibling(std::string_view name)
{
    // Without a context there are no properties to match, and ReadToken falls back to the scene's
    // own tokens.
    const CvxAttributeProperty* pContext = this->pContext();
    if (pContext == nullptr)
        return nullptr;
    const CvxDAGNode* pParent = pContext->Parent();
    if (pParent == nullptr)
    {
        // A context that belongs to nothing is its own only sibling.
        const CvxString& strName = pContext->Name();
        // Equal lengths are settled first, so the loop can index both names with the same i.
        if (static_cast<size_t>(strName.Length()) != name.size())
            return nullptr;
        for (size_t i = 0; i < name.size(); ++i)
        {
            // The cast matters for bytes above 127: where char is signed, byte 0xE9 would widen to
            // -23 and never equal the character 233.
            if (strName[static_cast<int32_t>(i)] != static_cast<unsigned char>(name[i]))
                return nullptr;
        }
        return pContext;
    }
    // Tokens that follow each other mostly share a parent, so the last list is kept at hand and
    // the map is asked only when the parent changes.
    if (pParent != m_pSiblingParent)
    {
        // A description's properties do not change while a file is read, so each parent's names are listed
        // once, as Latin-1 text that compares directly with the file's bytes.
        auto [it, fNew] = m_siblings.try_emplace(pParent);
        // False for a parent met before, even one whose list came out empty, so the walk over the
        // children runs once per parent.
        if (fNew)
        {
            for (IvxChildren walk(pParent); walk.This() != nullptr; walk.Next())
            {
                const CvxAttributeProperty* pProperty =
                    dynamic_cast<const CvxAttributeProperty*>(walk.This());
                // Methods carry no value and are never tokens; a name with characters above 255 matches no
                // byte text.
                if (pProperty == nullptr || pProperty->BaseType() == evxPropMethod)
                    continue;
                const CvxString& strName = pProperty->Name();
                std::string strLatin1;
                bool fLatin1 = true;
                for (int32_t i = 0; i < strName.Length() && fLatin1; ++i)
                {
                    // A character such as U+0100 would be cut down to byte 0 by the cast below.
                    // The flag ends the loop and the shortened text is then thrown away.
                    fLatin1 = strName[i] < 256;
                    strLatin1.push_back(static_cast<char>(strName[i]));
                }
                if (fLatin1)
                    it->second.push_back(SvxSibling{std::move(strLatin1), pProperty});
            }
        }
        m_pSiblingParent = pParent;
        // Points into the map's value. An unordered_map keeps its elements in place when it grows,
        // so the pointer holds as long as no entry is erased.
        m_pSiblingList = &it->second;
    }
    // The list keeps the order of the children, so the first of two properties with the same name
    // is the one found.
    for (const SvxSibling& sibling : *m_pSiblingList)
    {
        if (sibling.strName.size() == name.size() && sibling.strName == name)
            return sibling.pProperty;
    }
    return nullptr;
}

CvxDumbArchiveInput& CvxArchiveStdIn::ReadToken(const CvxAttributeProperty*& pToken)
{
    const std::string_view name = m_scanner.ReadName();
    // The context's properties come first. A property that shares its name with a scene token is
    // therefore read as the property while its description is the context.
    const CvxAttributeProperty* pFound = FindSibling(name);
    if (pFound == nullptr)
    {
        // ID 0 means that the name is no scene token either.
        const int32_t id = TvxSceneTokenID(name);
        pFound = id != 0 ? m_tokens.pToken(id) : nullptr;
    }
    if (pFound == nullptr)
    {
        CvxString strText(u"Unknown token '");
        strText += CvxString::FromLatin1(name);
        strText += CvxString(u"'.");
        VX_THROW(XvxArchive, evxArcUnknownToken, strText);
    }
    // Set only after a match; on a throw the caller's pointer is left as it was.
    pToken = pFound;
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdIn::ReadString(CvxString& str)
{
    m_scanner.ReadString(str);
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdIn::ReadDouble(double& d)
{
    d = m_scanner.ReadDouble();
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdIn::ReadFloat(float& f)
{
    f = m_scanner.ReadFloat();
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdIn::ReadInt(int32_t& i)
{
    i = m_scanner.ReadInt();
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdIn::ReadChar(char16_t& c)
{
    m_scanner.ReadChar(c);
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdIn::ReadByte(uint8_t& b)
{
    b = m_scanner.ReadByte();
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdIn::SkipItem()
{
    m_scanner.SkipItem();
    return *this;
}

CvxDumbArchiveInput& CvxArchiveStdIn::SkipList()
{
    m_scanner.SkipList();
    return *this;
}

int32_t CvxArchiveStdIn::RenumberComponentID(int32_t idFile, int32_t& idRunTime)
{
    // Answers from the map that the components section fills, so the result depends on that
    // section having been read earlier in the file.
    return m_renumber.RenumberComponentID(idFile, idRunTime);
}

// --- Load --------------------------------------------------------------------------------------------------

const CvxAttributeProperty* CvxArchiveStdIn::NextToken()
{
    // ReadToken either sets the pointer or throws, and the loops of Load rely on it: they call
    // ID() on the result without a null test. An override in another scene form has to keep this
    // rule.
    const CvxAttributeProperty* pToken = nullptr;
    ReadToken(pToken);
    return pToken;
}

int32_t CvxArchiveStdIn::NextInt()
{
    int32_t i = 0;
    ReadInt(i);
    return i;
}

void CvxArchiveStdIn::Load(CvxWorld& world)
{
    try
    {
        // Only std::bad_alloc is translated. An XvxArchive from a deeper step passes through with
        // its own code and text.
        LoadWorld(world);
    }
    catch (const std::bad_alloc&)
    {
        // A file can ask for any amount of memory; not having it is a failure of this file, not of the
        // process.
        VX_THROW(XvxArchive, evxArcOutOfMemory, CurrentExceptionText());
    }
}

void CvxArchiveStdIn::LoadWorld(CvxWorld& world)
{
    // Set before the first token is read, so a world left half built by a failed load still names
    // its file.
    world.SetFileInfo(new CvxURLFileInfo(m_url.strAbsoluteURL()));
    // Lives until the function is left, by return or by exception, and so covers renumbering and
    // initialisation too.
    CvxLoadScope scope(*this, world.ID());

    if (NextToken()->ID() != evxTokWorld)
        VX_THROW(XvxArchive, evxArcBadFormat, CvxString(kArcTextBadHeader));
    *this >> OpenList;
    // Sections are taken in the order of the file and that order is not checked. It still counts:
    // ReadAttributes translates a type at the moment it meets it, so modules and registry sections
    // have to stand before the tree.
    for (const CvxAttributeProperty* pToken = NextToken(); pToken->ID() != evxTokClose; pToken = NextToken())
    {
        switch (pToken->ID())
        {
        case evxTokName:
        {
            CvxString strName;
            ReadString(strName);
            world.SetstrName(strName);
            break;
        }
        case evxTokModules:
            ReadModules(world);
            break;
        case evxTokAttributes:
            ReadRegistrySection(CvxRenumber::evxAttrTypeID, false);
            break;
        case evxTokComponents:
            ReadRegistrySection(CvxRenumber::evxComponentID, false);
            break;
        case evxTokAttrInterfaces:
            ReadRegistrySection(CvxRenumber::evxInterfaceID, false);
            break;
        case evxTokOpcodes:
            ReadRegistrySection(CvxRenumber::evxHXLOpCodeID, true);
            break;
        case evxTokPublics:
            ReadPublicsSection();
            break;
        case evxTokTree:
            ReadTree(world);
            break;
        default:
            // Reached by a known token that has no meaning at this level. A name that is not known
            // at all has already thrown in ReadToken.
            SkipItem();
            break;
        }
    }
    // Comes before the renumbering, so a file whose check fails is rejected before that work
    // starts.
    ReadToEnd();

    // File IDs become run-time IDs, each entity once (a shared one through its first parent), and the
    // floating derivations are completed.
    IvxDepthFirstUnique walk(world.pentRoot());
    // Waits until the whole tree is read, because ReadDerivedFrom stores file IDs without looking
    // them up and may name an entity that stands later in the file.
    for (CvxDAGNode* pNode = walk.Next(); pNode != nullptr; pNode = walk.Next())
    {
        if (CvxEntity* pEntity = NodeCast<CvxEntity>(pNode))
            pEntity->Renumber(m_renumber);
    }
    InitializeWorld(world);
}

void CvxArchiveStdIn::ReadModules(CvxWorld& world)
{
    *this >> OpenList;
    CvxLoadModule* pRoot = world.pmodLoadModuleRoot();
    // The loop has no step of its own. ReadModuleNode has to read one token past its node and
    // return it; another NextToken here would swallow the start of the next node.
    for (const CvxAttributeProperty* pToken = NextToken(); pToken->ID() != evxTokClose;)
        pToken = ReadModuleNode(pToken, pRoot, 1);
    // Loaded and registered before the rest of the file is read, so that later sections find the modules'
    // descriptions in the registry.
    world.LoadModules();
    world.RegisterModulesResources();
    world.AcquireModulesResources();
}

const CvxAttributeProperty* CvxArchiveStdIn::ReadModuleNode(const CvxAttributeProperty* pToken,
                                                            CvxLoadModule* pParent, int32_t cDepth)
{
    // Each nested "Children" list costs one recursive call, so the depth is bounded. Counting
    // starts at 1: a node at exactly kSceneMaxModuleDepth is accepted, the next level throws.
    if (cDepth > kSceneMaxModuleDepth)
        VX_THROW(XvxArchive, evxArcTooDeep, CvxString(kArcTextTooDeep));
    CvxLoadModule* pNode = nullptr;
    CvxLoadModuleLibrary* pLibrary = nullptr;
    CvxLoadModuleAtLeast* pAtLeast = nullptr;
    switch (pToken->ID())
    {
    case evxTokInstance:
        // Created with empty strings and filled in as the tokens arrive, so name and location may
        // come in either order.
        pNode = pLibrary = CvxLoadModuleLibrary::Create(CvxString(), CvxString());
        break;
    case evxTokAll:
        pNode = CvxLoadModuleAll::Create(CvxString());
        break;
    case evxTokAny:
        pNode = CvxLoadModuleAny::Create(CvxString());
        break;
    case evxTokAtLeast:
        // The minimum stays 1 when the file gives no count.
        pNode = pAtLeast = CvxLoadModuleAtLeast::Create(CvxString(), 1);
        break;
    default:
        // Not a module node: its value is skipped and the list goes on with the next item.
        SkipItem();
        return NextToken();
    }
    // Linked first, so that the tree owns the node whatever the rest of it holds.
    pNode->LinkLastChild(pParent);
    *this >> OpenList;
    for (const CvxAttributeProperty* p = NextToken(); p->ID() != evxTokClose; p = NextToken())
    {
        // A location counts only on a library and a count only on an at-least node. On another
        // kind the token falls through to SkipItem, which keeps the reader in step with the file.
        const int32_t id = p->ID();
        if (id == evxTokName)
        {
            CvxString strName;
            ReadString(strName);
            pNode->SetstrName(strName);
        }
        else if (id == evxTokLocation && pLibrary != nullptr)
        {
            CvxString strLocation;
            ReadString(strLocation);
            pLibrary->SetstrLocation(strLocation);
        }
        else if (id == evxTokCount && pAtLeast != nullptr)
            pAtLeast->SetcMinimumSuccess(NextInt());
        else if (id == evxTokChildren)
        {
            *this >> OpenList;
            for (const CvxAttributeProperty* pChild = NextToken(); pChild->ID() != evxTokClose;)
                pChild = ReadModuleNode(pChild, pNode, cDepth + 1);
        }
        else
            SkipItem();
    }
    return NextToken();
}

void CvxArchiveStdIn::ReadRegistrySection(CvxRenumber::EvxKind kind, bool fOpcodes)
{
    *this >> OpenList;
    for (const CvxAttributeProperty* pToken = NextToken(); pToken->ID() != evxTokClose; pToken = NextToken())
    {
        // Both arguments are just passed on: kind selects the ID map to fill, fOpcodes says that
        // the names lack their registry prefix.
        if (pToken->ID() == evxTokInstance)
            ReadRegistryInstance(kind, fOpcodes);
        else
            SkipItem();
    }
}

void CvxArchiveStdIn::ReadRegistryInstance(CvxRenumber::EvxKind kind, bool fOpcodes)
{
    int32_t idFile = 0;
    CvxString strPath;
    *this >> OpenList;
    for (const CvxAttributeProperty* pToken = NextToken(); pToken->ID() != evxTokClose; pToken = NextToken())
    {
        const int32_t id = pToken->ID();
        // Two tokens carry the same number: the writer puts an opcode's ID under evxTokID and that
        // of the other entries under evxTokType.
        if (id == evxTokID || id == evxTokType)
            ReadInt(idFile);
        else if (id == evxTokName)
        {
            ReadString(strPath);
            // Opcodes are written with their short name, so the path is completed here before the
            // lookup.
            if (fOpcodes)
                strPath = CvxString(kOpcodesPrefix) + strPath;
        }
        else
            SkipItem();
    }
    // Looked up only after the list has closed, so the number and the name may stand in either
    // order.
    const CvxRegistryEntry* pEntry = CvxCore::Registry().Find(strPath);
    if (pEntry == nullptr)
    {
        VX_THROW(XvxArchive, evxArcRegistry,
                 CvxString(u"Cannot find registry entry called '") + strPath + CvxString(u"'."));
    }
    // Only a CvxRegistryName has the run-time ID that the maps need; another kind of entry cannot
    // stand in for it.
    const CvxRegistryName* pName = dynamic_cast<const CvxRegistryName*>(pEntry);
    if (pName == nullptr)
    {
        VX_THROW(XvxArchive, evxArcRegistry,
                 CvxString(u"Registry entry '") + strPath + CvxString(u"' is incorrect type."));
    }
    // If the file gives number 12 to a path whose entry has ID 40 in this process, the pair 12 and
    // 40 is stored, and an attribute of type 12 is later created as type 40.
    switch (kind)
    {
    case CvxRenumber::evxAttrTypeID:
        m_renumber.AddAttrTypeID(idFile, pName->ID());
        break;
    case CvxRenumber::evxComponentID:
        m_renumber.AddComponentID(idFile, pName->ID());
        break;
    case CvxRenumber::evxInterfaceID:
        m_renumber.AddInterfaceID(idFile, pName->ID());
        break;
    case CvxRenumber::evxHXLOpCodeID:
        m_renumber.AddHXLOpCodeID(idFile, pName->ID());
        break;
    // Public symbols do not come this way; ReadPublicsSection adds them.
    default:
        break;
    }
}

void CvxArchiveStdIn::ReadPublicsSection()
{
    *this >> OpenList;
    for (const CvxAttributeProperty* pToken = NextToken(); pToken->ID() != evxTokClose; pToken = NextToken())
    {
        if (pToken->ID() != evxTokInstance)
        {
            SkipItem();
            continue;
        }
        int32_t idFile = 0;
        CvxString strName;
        CvxString strType;
        *this >> OpenList;
        for (const CvxAttributeProperty* p = NextToken(); p->ID() != evxTokClose; p = NextToken())
        {
            // The type is a string here, whereas in a registry instance the same token holds the
            // file's number.
            if (p->ID() == evxTokID)
                ReadInt(idFile);
            else if (p->ID() == evxTokName)
                ReadString(strName);
            else if (p->ID() == evxTokType)
                ReadString(strType);
            else
                SkipItem();
        }
        // A symbol is identified by its name and type together. One that is not there yet is
        // created, so unlike a missing registry entry it does not end the load.
        CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::Find(strName, strType);
        if (pSymbol == nullptr)
            pSymbol = CvxRegistrySymbol::Create(strName, strType, CvxModuleSceneStore::pInstance());
        m_renumber.AddPublicSymID(idFile, pSymbol->ID());
    }
}

void CvxArchiveStdIn::ReadTree(CvxWorld& world)
{
    *this >> OpenList;
    for (const CvxAttributeProperty* pToken = NextToken(); pToken->ID() != evxTokClose; pToken = NextToken())
    {
        if (pToken->ID() != evxTokEntity)
        {
            SkipItem();
            continue;
        }
        // Given to the world before its contents are read, so a failure further down leaves the
        // part already built in the world.
        CvxEntity* pEntity = new CvxEntity(&world);
        world.AddRoot(pEntity);
        *this >> OpenList;
        ReadEntity(pEntity);
    }
}

void CvxArchiveStdIn::ReadEntity(CvxEntity* pEntity)
{
    // The entities whose lists are open, innermost last. All but the innermost are in their "Children"
    // lists; fChildren tells whether the innermost is in its own.
    std::vector<CvxEntity*> apOpen{pEntity};
    // For an entity whose "Children" list holds one empty entity, the steps are: the list opens
    // and the flag turns true; the child is pushed, false; its close pops it, true; the list's
    // close, false; the outer close pops the last entity and the loop ends.
    bool fChildren = false;
    while (!apOpen.empty())
    {
        CvxEntity* pCurrent = apOpen.back();
        const CvxAttributeProperty* pToken = NextToken();
        const int32_t id = pToken->ID();
        if (!fChildren)
        {
            if (id == evxTokClose)
            {
                // The entity's list is done: its parent's "Children" list goes on.
                apOpen.pop_back();
                fChildren = true;
            }
            else
                fChildren = ReadEntityItem(pToken, pCurrent);
        }
        else if (id == evxTokClose)
            fChildren = false;
        else if (id == evxTokEntity)
        {
            CvxEntity* pChild = new CvxEntity(pCurrent);
            *this >> OpenList;
            apOpen.push_back(pChild);
            fChildren = false;
        }
        else if (id == evxTokReference)
            ReadReference(pCurrent);
        else
            SkipItem();
    }
}

bool CvxArchiveStdIn::ReadEntityItem(const CvxAttributeProperty* pToken, CvxEntity* pEntity)
{
    switch (pToken->ID())
    {
    case evxTokID:
        // Entities and attributes share this one table. It pairs the file's number with the ID
        // that the new entity already has, and ReadReference looks it up.
        m_renumber.AddAttributeID(NextInt(), pEntity->ID());
        break;
    case evxTokName:
    {
        CvxString strName;
        ReadString(strName);
        pEntity->SetstrName(strName);
        break;
    }
    case evxTokAttributes:
        ReadAttributes(pEntity);
        break;
    case evxTokChildren:
        *this >> OpenList;
        // Only the opening of the list is consumed. ReadEntity goes on with its contents, which
        // spares a recursive call per level.
        return true;
    case evxTokDerivedFrom:
        ReadDerivedFrom(pEntity);
        break;
    default:
        SkipItem();
        break;
    }
    return false;
}

void CvxArchiveStdIn::ReadAttributes(CvxEntity* pEntity)
{
    *this >> OpenList;
    // Stays in force for the instances that follow until another type token replaces it, so one
    // list can hold several types in turn.
    const CvxAttributeDescription* pDescription = nullptr;
    int32_t idFileType = 0;
    for (const CvxAttributeProperty* pToken = NextToken(); pToken->ID() != evxTokClose; pToken = NextToken())
    {
        if (pToken->ID() == evxTokType)
        {
            idFileType = NextInt();
            int32_t idType = 0;
            // A number that no section listed and an ID without a description both end as null and
            // fail alike. The message names the file's number, which can be found in the file.
            pDescription = m_renumber.RenumberAttrTypeID(idFileType, idType)
                               ? CvxAttributeDescription::TranslateID(idType)
                               : nullptr;
            if (pDescription == nullptr)
            {
                VX_THROW(XvxArchive, evxArcUnknownType,
                         CvxString(u"Unknown attribute type ") + Decimal(idFileType) + CvxString(u"."));
            }
            continue;
        }
        if (pToken->ID() != evxTokInstance)
        {
            SkipItem();
            continue;
        }
        // An instance needs the type before it: without one there is nothing to create it with.
        if (pDescription == nullptr)
            VX_THROW(XvxArchive, evxArcUnknownType, CvxString(u"Attribute instance without a type."));
        CvxAttribute* pAttribute = pDescription->Create(pEntity);
        if (pAttribute == nullptr)
        {
            VX_THROW(XvxArchive, evxArcUnknownType,
                     CvxString(u"Unknown attribute type ") + Decimal(idFileType) + CvxString(u"."));
        }
        *this >> OpenList;
        for (;;)
        {
            // Serialize returns a token that it leaves to its caller. ID and name are handled
            // here, others are skipped, and the attribute is called again until it returns null or
            // the closing token.
            const CvxAttributeProperty* p = pAttribute->Serialize(*this);
            if (p == nullptr || p->ID() == evxTokClose)
                break;
            if (p->ID() == evxTokID)
                m_renumber.AddAttributeID(NextInt(), pAttribute->ID());
            else if (p->ID() == evxTokName)
            {
                CvxString strName;
                ReadString(strName);
                pAttribute->SetstrName(strName);
            }
            else
                SkipItem();
        }
    }
}

void CvxArchiveStdIn::ReadReference(CvxEntity* pEntity)
{
    const int32_t idFile = NextInt();
    int32_t id = 0;
    CvxWorld* pWorld = pEntity->World();
    // The table holds just the entities read so far, so a reference can name only one whose ID
    // came earlier in the file. An unknown number, no world and an ID that is no entity are all
    // treated alike.
    CvxEntity* pChild = m_renumber.RenumberAttributeID(idFile, id) && pWorld != nullptr
                            ? NodeCast<CvxEntity>(pWorld->FindAttribute(id))
                            : nullptr;
    // A reference to the entity itself or to one of its ancestors would make the tree a cycle.
    if (pChild == nullptr || pChild->fIsAncestorOrSelf(pEntity))
    {
        VX_THROW(XvxArchive, evxArcBadReference,
                 CvxString(u"Invalid reference to entity #") + Decimal(idFile) + CvxString(u"."));
    }
    pChild->LinkLastChild(pEntity);
}

void CvxArchiveStdIn::ReadDerivedFrom(CvxEntity* pEntity)
{
    *this >> OpenList;
    // The list is a count followed by that many entity IDs: 2 15 18 links the entity to 15 and 18.
    // A count of zero or less links nothing.
    const int32_t cLinks = NextInt();
    // The numbers that follow are still file IDs, paired with this world's ID; the walk in
    // LoadWorld turns them into run-time IDs.
    const int32_t idWorld = WorldID();
    for (int32_t i = 0; i < cLinks; ++i)
        pEntity->LinkDeriveFloat(CvxEntityID(idWorld, NextInt()));
    *this >> CloseList;
}

void CvxArchiveStdIn::ReadToEnd()
{
    // What follows the world's list is no part of the world; it is read (up to the byte limit) only so that
    // a compressed file's trailer and check value are seen.
    uint8_t aBuffer[4096];
    // A full buffer means that more may follow. With 10000 bytes left the reads give 4096, 4096
    // and 1808, and the last one ends the loop. An error also gives a short read, so the stream's
    // state is asked next.
    while (m_pStream->Read(aBuffer, sizeof aBuffer) == sizeof aBuffer)
    {
    }
    switch (m_pStream->Failure())
    {
    case evxStreamOK:
        return;
    case evxStreamCutShort:
        // Everything the world needs arrived; only the check of its integrity is missing.
        if (CvxErrorInterface* pErrors = pErrorList())
        {
            pErrors->WriteError(0, kSceneWarningCode,
                                CvxString::FromUTF8(m_pStream->strError()) +
                                    CvxString(u" (its gzip trailer is missing; the world was read whole)"));
        }
        return;
    default:
        // Fails the load even though the world's list was read to its end.
        throw TvxStreamFailure(*m_pStream);
    }
}

} // namespace Quillomere
