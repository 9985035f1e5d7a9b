// The scene file writer: CvxArchiveStdOut writes the text form (".QWS") and holds the Save that every scene
// form shares: the module tree, the registry entries the data refers to, and the entity tree.
#include "SceneStore/arcstdout.h"

#include "SceneStore/scenetext.h"

#include "Core/base/numfmt.h"
#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"
#include "Core/model/world.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace Quillomere
{

namespace
{

// Writes a world as nested lists of tokens and values. Save goes over the tree twice: the first
// pass collects the IDs that the data refers to, the second writes the entities, because the
// registry sections that explain those IDs stand before the tree. Both passes choose attributes
// through WrittenDescription and so agree on what the file holds. Below that, the Write calls
// share two pieces of state, the list depth and whether a line has just begun, from which Indent
// works out the tabs. Close flushes the stream and keeps the result for later calls.
const char16_t* const kOutputTokensPath = RegistryPaths::kArchiveOutputStandard;

// The stream to write, which must have opened.
std::unique_ptr<CvxOutputStream> CheckedStream(CvxOutputStream* pStream, const CvxURL* pURL)
{
    // Takes ownership before the checks, so a stream that has failed is released when the
    // exception leaves.
    std::unique_ptr<CvxOutputStream> p(pStream);
    if (p == nullptr && pURL != nullptr)
        throw TvxNoStream(*pURL, true);
    // A stream passed in by the caller comes without a URL, so there is no file to name in the
    // failure.
    if (p == nullptr)
        throw XvxArchive();
    if (p->Fail())
        throw TvxStreamFailure(*p);
    return p;
}

CvxSceneTokenTable OutputTokens()
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    const CvxDescription* pDescription =
        pRegistry != nullptr
            ? dynamic_cast<const CvxDescription*>(pRegistry->Find(CvxString(kOutputTokensPath)))
            : nullptr;
    CvxSceneTokenTable table(pDescription);
    // An incomplete table stops the construction, so no token of a scene is written with it.
    if (!table.IsComplete())
        throw XvxArchive();
    return table;
}

void PutNumber(CvxOutputStream& stream, const std::string& strNumber)
{
    // The space after the number keeps it apart from the next one: without it 1.5 and 2 would run
    // together as 1.52.
    stream.Write(strNumber);
    stream.Put(' ');
}

// Every entity below the world's root, each once (a shared one through its first parent), in tree order.
template <class F>
void ForEachEntity(const CvxWorld& world, F fn)
{
    IvxDepthFirstUnique walk(world.pentRoot());
    for (CvxDAGNode* pNode = walk.Next(); pNode != nullptr; pNode = walk.Next())
    {
        if (CvxEntity* pEntity = NodeCast<CvxEntity>(pNode))
            fn(pEntity);
    }
}

// One registry section: which entries it lists and which instance form it writes for them.
struct SvxRegistrySection
{
    EvxSceneToken token;
    // The registry path whose descendants are the candidates for the section.
    const char16_t* pszEntry;
    CvxRenumber::EvxKind kind;
    // True visits only entries that have none below them; false visits the inner ones as well.
    bool fLeavesOnly;
    // Says what an instance holds: number and full path for a registry entry, number and short
    // name for an opcode, or number, symbol name and type string for a public symbol.
    // ReadRegistryInstance and ReadPublicsSection expect these forms.
    enum EvxForm
    {
        evxRegistryInstance,
        evxOpcodeInstance,
        evxPublicInstance,
    } form;
};

// The order of the rows is the order of the sections in the file.
const SvxRegistrySection kRegistrySections[] = {
    {evxTokAttributes, u"Attributes", CvxRenumber::evxAttrTypeID, true,
     SvxRegistrySection::evxRegistryInstance},
    {evxTokComponents, u"AttributeComponents", CvxRenumber::evxComponentID, true,
     SvxRegistrySection::evxRegistryInstance},
    {evxTokAttrInterfaces, u"Interfaces", CvxRenumber::evxInterfaceID, true,
     SvxRegistrySection::evxRegistryInstance},
    {evxTokOpcodes, RegistryPaths::kHxlExecutorOpCodes, CvxRenumber::evxHXLOpCodeID, false,
     SvxRegistrySection::evxOpcodeInstance},
    {evxTokPublics, RegistryPaths::kPublicSymbols, CvxRenumber::evxPublicSymID, true,
     SvxRegistrySection::evxPublicInstance},
};

bool Referenced(const CvxRenumber& referenced, CvxRenumber::EvxKind kind, int32_t id)
{
    // A kind added to kRegistrySections needs a case here and in the counting switch of
    // WriteRegistrySections; missing from either, its entries are left out without a message.
    switch (kind)
    {
    case CvxRenumber::evxAttrTypeID:
        return referenced.ReferencedAttrTypeID(id) != 0;
    case CvxRenumber::evxComponentID:
        return referenced.ReferencedComponentID(id) != 0;
    case CvxRenumber::evxInterfaceID:
        return referenced.ReferencedInterfaceID(id) != 0;
    case CvxRenumber::evxHXLOpCodeID:
        return referenced.ReferencedHXLOpCodeID(id) != 0;
    case CvxRenumber::evxPublicSymID:
        return referenced.ReferencedPublicSymID(id) != 0;
    default:
        return false;
    }
}

// Whether another attribute of the entity filled the attribute itself (a face set's generated normals):
// written, it would read back as supplied.
bool IsGenerated(const CvxEntity* pEntity, const CvxAttribute& attribute)
{
    // Asks the other attributes of the entity one by one until one claims this attribute. With 10
    // attributes of which none is generated, testing all of them takes 90 calls, and both passes
    // of Save do so.
    for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pEntity->pAllAttributes(); it.This() != nullptr;
         it.Next())
    {
        if (it.This() != &attribute && it.This()->Generated(attribute))
            return true;
    }
    return false;
}

// The description of an attribute the file holds, or null for one it leaves out: one without a description
// could not be read back, one not meant for the form (iUsage) is not written, and neither is one that another
// attribute of the entity made itself and makes again when asked.
const CvxAttributeDescription* WrittenDescription(const CvxEntity* pEntity, const CvxAttribute& attribute,
                                                  int32_t iUsage)
{
    const CvxAttributeDescription* pDescription = CvxAttributeDescription::TranslateID(attribute.Type());
    // The walk over the entity's attributes is the costly test and stands last. NoteReferences and
    // WriteAttributes must both decide through this function: a type written in the tree but
    // missing from its section would make ReadAttributes throw.
    if (pDescription == nullptr || !pDescription->UsedFor(iUsage) || IsGenerated(pEntity, attribute))
        return nullptr;
    return pDescription;
}

// What the file's data refers to, in a table that maps nothing: each entity's own type and what the
// attributes the file holds name, through their own renumbering. The attributes left out are not asked, so
// that the registry sections list no type, component or symbol of which the file holds nothing.
void NoteReferences(const CvxWorld& world, int32_t iUsage, CvxRenumber& referenced)
{
    ForEachEntity(world,
                  [&](CvxEntity* pEntity)
                  {
                      // The qualified name calls the CvxAttribute version directly instead of
                      // dispatching to the entity's own, which keeps the note to what that base
                      // part refers to.
                      pEntity->CvxAttribute::Renumber(referenced);
                      for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pEntity->pAllAttributes();
                           it.This() != nullptr; it.Next())
                      {
                          if (WrittenDescription(pEntity, *it.This(), iUsage) != nullptr)
                              it.This()->Renumber(referenced);
                      }
                  });
}

} // namespace

CvxArchiveStdOut::CvxArchiveStdOut(CvxURL& url)
    : m_pStream(CheckedStream(url.GetOStream(), &url)), m_tokens(OutputTokens())
{
}

CvxArchiveStdOut::CvxArchiveStdOut(std::unique_ptr<CvxOutputStream> pStream)
    : m_pStream(CheckedStream(pStream.release(), nullptr)), m_tokens(OutputTokens())
{
}

CvxArchiveStdOut::~CvxArchiveStdOut()
{
    // The result is lost here. A caller who has to know whether the data was written calls Close
    // first and looks at what it returns.
    Close();
}

bool CvxArchiveStdOut::Close()
{
    // A second call, such as the destructor's after an explicit Close, touches the stream no more
    // and repeats the first result.
    if (m_fClosed)
        return m_fCloseResult;
    m_fClosed = true;
    // Writes the tabs still owed to a line that was begun; at depth 0 there are none.
    if (m_fLineStart)
        Indent();
    bool fOK = m_pStream->Flush();
    // pFile->Close() stands on the left of the && so that the file is closed even when the flush
    // has failed. Streams of other kinds are only flushed.
    if (CvxFileOutputStream* pFile = dynamic_cast<CvxFileOutputStream*>(m_pStream.get()))
        fOK = pFile->Close() && fOK;
    m_fCloseResult = fOK;
    return fOK;
}

// --- tokens and values of the text form --------------------------------------------------------------------

void CvxArchiveStdOut::Indent()
{
    // Tabs are written when the first item of a line arrives, not when the line before it ends.
    // That lets EndList lower the depth first: after a line at depth 2, the closing brace gets one
    // tab.
    if (!m_fLineStart)
        return;
    m_fLineStart = false;
    // Without the cap, the tabs in a chain of nested entities would grow with the square of its
    // depth.
    for (int32_t i = 0; i < std::min(m_cDepth, kSceneMaxIndent); ++i)
        m_pStream->Put('\t');
}

CvxDumbArchiveOutput& CvxArchiveStdOut::WriteToken(const CvxAttributeProperty& token)
{
    Indent();
    // Latin-1 is also what the reader compares the names of properties with.
    TvxWriteLatin1(*m_pStream, token.Name());
    m_pStream->Write(": ", 2);
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOut::WriteString(const CvxConstantString& str)
{
    Indent();
    TvxWriteSceneString(*m_pStream, str, std::min(m_cDepth, kSceneMaxIndent));
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOut::WriteDouble(double d)
{
    Indent();
    PutNumber(*m_pStream, CvxFormatShortest(d));
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOut::WriteFloat(float f)
{
    Indent();
    PutNumber(*m_pStream, CvxFormatShortest(f));
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOut::WriteInt(int32_t i)
{
    Indent();
    // The longest value, -2147483648, takes 11 characters and the space makes 12, so the
    // conversion cannot run out of room and result.ptr stays inside the array.
    char a[16];
    const auto result = std::to_chars(a, a + sizeof a, i);
    *result.ptr = ' ';
    // The count includes the space: 42 is written as three bytes.
    m_pStream->Write(a, static_cast<size_t>(result.ptr + 1 - a));
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOut::WriteChar(char16_t c)
{
    Indent();
    TvxWriteSceneChar(*m_pStream, c);
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOut::WriteByte(uint8_t b)
{
    // A byte reads back as a bare decimal number.
    return WriteInt(b);
}

CvxDumbArchiveOutput& CvxArchiveStdOut::AddDataLength(int32_t)
{
    // The text form marks where a value ends by its characters, so a length given here is dropped.
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOut::StartList()
{
    // Writes nothing; in this form the opening brace comes from BeginList.
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOut::WriteComment(const CvxConstantString& strText)
{
    // Does not indent, as it follows a value on the same line. It ends the line itself, because
    // whatever came after on that line would become part of the comment.
    m_pStream->Write("// ", 3);
    TvxWriteLatin1(*m_pStream, strText);
    return EndLine();
}

CvxDumbArchiveOutput& CvxArchiveStdOut::BeginList()
{
    Indent();
    m_pStream->Write("{ ", 2);
    // Raised after the brace is written, so the brace stands at the outer depth and the contents
    // one deeper.
    ++m_cDepth;
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOut::EndList()
{
    // An EndList without its BeginList still writes a brace but does not take the depth below
    // zero.
    if (m_cDepth > 0)
        --m_cDepth;
    Indent();
    m_pStream->Write("} ", 2);
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOut::EndLine()
{
    // Lines are not flushed one by one: the stream hands its buffer on in pieces and at the end.
    m_pStream->Put('\n');
    m_fLineStart = true;
    return *this;
}

CvxDumbArchiveOutput& CvxArchiveStdOut::WriteTypeToken()
{
    return WriteToken(m_tokens.Token(evxTokType));
}

CvxDumbArchiveOutput& CvxArchiveStdOut::WriteCountToken()
{
    return WriteToken(m_tokens.Token(evxTokCount));
}

CvxDumbArchiveOutput& CvxArchiveStdOut::WriteInstanceToken()
{
    return WriteToken(m_tokens.Token(evxTokInstance));
}

// --- Save --------------------------------------------------------------------------------------------------

void CvxArchiveStdOut::Save(CvxWorld& world)
{
    CvxSaveScope scope(*this, world.ID());
    // Runs before the first token and before the references are collected, so both passes see the
    // prepared world.
    PrepareWorld(world);
    const CvxSceneTokenTable& t = m_tokens;

    WriteToken(t.Token(evxTokWorld));
    EndLine();
    BeginList();
    EndLine();
    const CvxString& strName = world.strName();
    WriteToken(t.Token(evxTokName));
    *this << ArcDataString(strName);
    WriteString(strName);
    EndLine();

    const CvxLoadModule* pRoot = world.pmodLoadModuleRoot();
    // The section is left out when there are no module nodes; the reader does not ask for it.
    if (pRoot != nullptr && pRoot->cChildren() > 0)
    {
        WriteToken(t.Token(evxTokModules));
        EndLine();
        BeginList();
        EndLine();
        for (IvxChildrenUnique it(pRoot); it.This() != nullptr; it.Next())
        {
            if (const CvxLoadModule* pNode = dynamic_cast<const CvxLoadModule*>(it.This()))
                WriteModuleNode(pNode, 1);
        }
        EndList();
        EndLine();
    }

    CvxRenumber referenced;
    // Has to finish before the sections are written. It uses the same usage type as
    // WriteAttributes, so what it notes matches what the tree will hold.
    NoteReferences(world, UsageType(), referenced);
    if (CvxCore::pwldSystem() != nullptr)
        WriteRegistrySections(world, referenced);

    WriteToken(t.Token(evxTokTree));
    EndLine();
    BeginList();
    EndLine();
    for (CvxChildIterator<CvxEntity> it = world.RootEntities(); it.This() != nullptr; it.Next())
        WriteEntity(it.This());
    EndList();
    EndLine();

    EndList();
    EndLine();
}

void CvxArchiveStdOut::WriteModuleNode(const CvxLoadModule* pNode, int32_t cDepth)
{
    // The same limit and the same count from 1 as in ReadModuleNode, so the file holds no nesting
    // that the reader would refuse. The rest of the world is still written.
    if (cDepth > kSceneMaxModuleDepth)
    {
        if (CvxErrorInterface* pErrors = pErrorList())
        {
            pErrors->WriteError(
                0, kSceneErrorCode,
                CvxString(u"The module node '") + pNode->strName() +
                    CvxString(u"' lies deeper than a scene file may nest modules; it was left "
                              u"out with the nodes below it."));
        }
        return;
    }
    const CvxSceneTokenTable& t = m_tokens;
    const CvxLoadModuleLibrary* pLibrary = dynamic_cast<const CvxLoadModuleLibrary*>(pNode);
    const CvxLoadModuleAtLeast* pAtLeast = dynamic_cast<const CvxLoadModuleAtLeast*>(pNode);
    // Each of the four tokens has its case in ReadModuleNode. A node of another class is left out
    // together with the nodes below it.
    EvxSceneToken token;
    if (pLibrary != nullptr)
        token = evxTokInstance;
    else if (dynamic_cast<const CvxLoadModuleAll*>(pNode) != nullptr)
        token = evxTokAll;
    else if (dynamic_cast<const CvxLoadModuleAny*>(pNode) != nullptr)
        token = evxTokAny;
    else if (pAtLeast != nullptr)
        token = evxTokAtLeast;
    else
        return;

    WriteToken(t.Token(token));
    EndLine();
    BeginList();
    EndLine();
    WriteToken(t.Token(evxTokName));
    *this << ArcDataString(pNode->strName());
    WriteString(pNode->strName());
    EndLine();
    // These two fields belong to one kind of node each, and the reader takes them only on that
    // kind.
    if (pLibrary != nullptr)
    {
        WriteToken(t.Token(evxTokLocation));
        *this << ArcDataString(pLibrary->strLocation());
        WriteString(pLibrary->strLocation());
        EndLine();
    }
    else if (pAtLeast != nullptr)
    {
        WriteToken(t.Token(evxTokCount));
        *this << ArcDataInt;
        WriteInt(pAtLeast->cMinimumSuccess());
        EndLine();
    }
    if (pNode->cChildren() > 0)
    {
        WriteToken(t.Token(evxTokChildren));
        EndLine();
        BeginList();
        EndLine();
        for (IvxChildrenUnique it(pNode); it.This() != nullptr; it.Next())
        {
            if (const CvxLoadModule* pChild = dynamic_cast<const CvxLoadModule*>(it.This()))
                WriteModuleNode(pChild, cDepth + 1);
        }
        EndList();
        EndLine();
    }
    EndList();
    EndLine();
}

void CvxArchiveStdOut::WriteRegistrySections(CvxWorld& world, const CvxRenumber& referenced)
{
    const CvxSceneTokenTable& t = m_tokens;
    CvxRegistry& registry = CvxCore::Registry();
    // Held until the function returns, because the entry pointers found below are used through the
    // whole walk of each section.
    CvxRegistryReadLock lock(&registry);
    for (const SvxRegistrySection& section : kRegistrySections)
    {
        const CvxRegistryEntry* pEntry = registry.Find(CvxString(section.pszEntry));
        if (pEntry == nullptr || pEntry->cChildren() == 0)
            continue;
        // The section's head is written before its entries are tested one by one, so the count is
        // asked first; a kind that nothing refers to gets no section at all.
        bool fAny = false;
        switch (section.kind)
        {
        case CvxRenumber::evxAttrTypeID:
            fAny = referenced.NumReferencedAttrTypeIDs() > 0;
            break;
        case CvxRenumber::evxComponentID:
            fAny = referenced.NumReferencedComponentIDs() > 0;
            break;
        case CvxRenumber::evxInterfaceID:
            fAny = referenced.NumReferencedInterfaceIDs() > 0;
            break;
        case CvxRenumber::evxHXLOpCodeID:
            fAny = referenced.NumReferencedHXLOpCodeIDs() > 0;
            break;
        case CvxRenumber::evxPublicSymID:
            fAny = referenced.NumReferencedPublicSymIDs() > 0;
            break;
        default:
            break;
        }
        if (!fAny)
            continue;

        WriteToken(t.Token(section.token));
        EndLine();
        BeginList();
        EndLine();
        auto writeEntry = [&](const CvxRegistryEntry* p)
        {
            const CvxRegistryName* pName = dynamic_cast<const CvxRegistryName*>(p);
            // Entries without an ID, and those that no written attribute or entity refers to, are
            // passed over. The file therefore lists what it uses rather than the whole registry.
            if (pName == nullptr || !Referenced(referenced, section.kind, pName->ID()))
                return;
            const CvxRegistrySymbol* pSymbol = dynamic_cast<const CvxRegistrySymbol*>(pName);
            if (section.form == SvxRegistrySection::evxPublicInstance && pSymbol == nullptr)
                return;
            WriteInstanceToken();
            BeginList();
            if (pSymbol != nullptr && section.form == SvxRegistrySection::evxPublicInstance)
            {
                const CvxString strSymbol = pSymbol->strSymbolName();
                WriteToken(t.Token(evxTokID));
                *this << ArcDataInt;
                WriteInt(pName->ID());
                WriteToken(t.Token(evxTokName));
                *this << ArcDataString(strSymbol);
                WriteString(strSymbol);
                // The entry's own registry name serves as the type string. ReadPublicsSection
                // passes both strings to CvxRegistrySymbol::Find.
                WriteToken(t.Token(evxTokType));
                *this << ArcDataString(pName->strName());
                WriteString(pName->strName());
            }
            else
            {
                const bool fOpcode = section.form == SvxRegistrySection::evxOpcodeInstance;
                // An opcode is written without its path, since the reader puts the prefix back.
                // The other entries need the full path, which the reader looks up as it stands.
                const CvxString strPath = fOpcode ? pName->strName() : pName->strFullName();
                WriteToken(t.Token(fOpcode ? evxTokID : evxTokType));
                *this << ArcDataInt;
                // The numbers in the file are simply this process's run-time IDs. They need not
                // mean anything elsewhere: the name beside them lets the reader find its own ID.
                WriteInt(pName->ID());
                WriteToken(t.Token(evxTokName));
                *this << ArcDataString(strPath);
                WriteString(strPath);
            }
            EndList();
            EndLine();
        };
        if (section.fLeavesOnly)
        {
            IvxRegistryLeaves walk(pEntry, &world);
            for (CvxRegistryEntry* p = walk.Next(); p != nullptr; p = walk.Next())
                writeEntry(p);
        }
        else
        {
            IvxRegistryDepthFirst walk(pEntry, &world);
            for (CvxRegistryEntry* p = walk.Next(); p != nullptr; p = walk.Next())
                writeEntry(p);
        }
        EndList();
        EndLine();
    }
}

bool CvxArchiveStdOut::WriteEntityHead(const CvxEntity* pEntity)
{
    const CvxSceneTokenTable& t = m_tokens;
    WriteToken(t.Token(evxTokEntity));
    EndLine();
    BeginList();
    EndLine();
    WriteToken(t.Token(evxTokID));
    // Written first, so the reader knows the entity's number before it meets anything in the lists
    // below.
    WriteInt(pEntity->ID());
    EndLine();
    if (pEntity->strName().Length() > 0)
    {
        WriteToken(t.Token(evxTokName));
        WriteString(pEntity->strName());
        EndLine();
    }
    const CvxList<CvxDerivedFromLink>& links = pEntity->lpDerivedFrom();
    // Written in the form that ReadDerivedFrom takes, the count and then the IDs: templates 15 and
    // 18 give 2 15 18. Only the entity part of each ID is kept; the reader adds the ID of the
    // world being loaded.
    if (links.First() != nullptr)
    {
        WriteToken(t.Token(evxTokDerivedFrom));
        BeginList();
        WriteInt(links.Length());
        for (const CvxDerivedFromLink* pLink : links)
            WriteInt(pLink->TemplateID().ID());
        EndList();
        EndLine();
    }
    WriteAttributes(pEntity);
    // False leaves just the entity's own list open, true leaves the "Children" list open inside it
    // as well. The caller has to close one list or two accordingly.
    if (pEntity->ChildLinks().First() == nullptr)
        return false;
    WriteToken(t.Token(evxTokChildren));
    EndLine();
    BeginList();
    EndLine();
    return true;
}

void CvxArchiveStdOut::WriteEntity(const CvxEntity* pEntity)
{
    // The tree is walked with a stack of its own, so that a world of any depth is written without deep
    // recursion. Each level holds an entity whose children are being written and the next link to look at.
    struct SvxLevel
    {
        const CvxEntity* pEntity;
        const CvxDAGChildLink* pNext;
    };
    std::vector<SvxLevel> stack;
    auto open = [&](const CvxEntity* p)
    {
        // Only an entity with child links gets a level on the stack; one without is closed at
        // once.
        if (WriteEntityHead(p))
            stack.push_back(SvxLevel{p, p->ChildLinks().First()});
        else
        {
            EndList();
            EndLine();
        }
    };
    open(pEntity);
    while (!stack.empty())
    {
        // This reference points into the vector, and open() may push a level and move the
        // elements. That is why pNext is advanced before the child is opened and level is not used
        // after that.
        SvxLevel& level = stack.back();
        if (level.pNext == nullptr)
        {
            // The "Children" list, then the entity's own.
            EndList();
            EndLine();
            EndList();
            EndLine();
            stack.pop_back();
            continue;
        }
        const CvxDAGChildLink* pLink = level.pNext;
        level.pNext = pLink->NextLink();
        const CvxEntity* pChild = NodeCast<const CvxEntity>(pLink->Child());
        // A child that is no entity is passed over; the step to the next link has already been
        // made.
        if (pChild == nullptr)
            continue;
        // Written in full under the parent that owns it (its first), as a reference under the others.
        if (pChild->ParentLinks().First() == static_cast<const CvxDAGParentLink*>(pLink->Link()))
            open(pChild);
        else
        {
            // The test compares links, not parents, so an entity linked twice below the same
            // parent is written in full once and as a reference the other time.
            WriteToken(m_tokens.Token(evxTokReference));
            WriteInt(pChild->ID());
            EndLine();
        }
    }
}

void CvxArchiveStdOut::WriteAttributes(const CvxEntity* pEntity)
{
    const CvxSceneTokenTable& t = m_tokens;
    const int32_t iUsage = UsageType();
    // Neighbours of one type share a group. Types A, A, B, A give three groups, since the order of
    // the attributes is kept. The flag is needed because idGroupType says nothing until a group is
    // open.
    bool fGroupOpen = false;
    int32_t idGroupType = 0;
    for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> it = pEntity->pAllAttributes(); it.This() != nullptr;
         it.Next())
    {
        CvxAttribute* pAttribute = it.This();
        const int32_t idType = pAttribute->Type();
        const CvxAttributeDescription* pDescription = WrittenDescription(pEntity, *pAttribute, iUsage);
        // Skipped before the group test, so an attribute that is left out does not split the group
        // around it.
        if (pDescription == nullptr)
            continue;
        if (!fGroupOpen || idType != idGroupType)
        {
            if (fGroupOpen)
            {
                EndList();
                EndLine();
            }
            WriteToken(t.Token(evxTokAttributes));
            EndLine();
            BeginList();
            EndLine();
            WriteToken(t.Token(evxTokType));
            WriteInt(idType);
            // The type's name is there for people who look at the file; the reader goes by the
            // number and the attribute section.
            WriteComment(pDescription->strFullName());
            EndLine();
            fGroupOpen = true;
            idGroupType = idType;
        }
        WriteToken(t.Token(evxTokInstance));
        EndLine();
        BeginList();
        EndLine();
        WriteToken(t.Token(evxTokID));
        WriteInt(pAttribute->ID());
        EndLine();
        if (pAttribute->strName().Length() > 0)
        {
            WriteToken(t.Token(evxTokName));
            WriteString(pAttribute->strName());
            EndLine();
        }
        // The cast picks the overload of Serialize that writes. The attribute puts its fields into
        // the list opened above and has to close whatever lists it opens, or the EndList below
        // would end the wrong one.
        pAttribute->Serialize(static_cast<CvxArchiveOutput&>(*this));
        EndList();
        EndLine();
    }
    // Closes the last group. When no attribute was written none was opened, and the entity gets no
    // empty list.
    if (fGroupOpen)
    {
        EndList();
        EndLine();
    }
}

} // namespace Quillomere
