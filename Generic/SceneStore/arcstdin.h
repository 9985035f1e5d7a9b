// The scene file reader: CvxArchiveStdIn reads the text form (".QWS") and holds the Load that every scene
// form shares: modules, registry ID maps, the entity tree with its attributes, renumbering, initialisation.
#pragma once

#include "SceneStore/scenetext.h"
#include "SceneStore/scenetokens.h"

#include "Core/io/dumbarchive.h"
#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/model/renumber.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quillomere
{

class CvxAttributeDescription;
class CvxDAGNode;
class CvxEntity;
class CvxLoadModule;
class CvxWorld;

class CvxArchiveStdIn : public CvxDumbArchiveInput
{
public:
    // Reads the URL's input stream. No stream, or one that failed to open, throws XvxArchive code 0; so does
    // a scene store whose token table is not registered.
    explicit CvxArchiveStdIn(CvxURL& url);
    // Reads a stream the caller opened (memory, a pipe); the URL only names the file for the world's file
    // information.
    CvxArchiveStdIn(std::unique_ptr<CvxInputStream> pStream, const CvxURL& url);
    ~CvxArchiveStdIn() override;

    // Reads one scene file into the empty world; failures throw XvxArchive and leave what was built so far.
    // Memory that cannot be had is reported as code 19 "out of memory", never as std::bad_alloc. After the
    // world's list the rest of the file is read too, so that a compressed file's check value is tested: a
    // damaged file fails (code 5); one whose trailer was cut off reads, with a warning in the error list.
    void Load(CvxWorld& world) override;

    // What the reader takes in at most (the file's decompressed bytes, one string's characters); set before
    // Load. The defaults are SvxSceneLimits'.
    void SetLimits(const SvxSceneLimits& limits);

    CvxDumbArchiveInput& ReadToken(const CvxAttributeProperty*& pToken) override;
    CvxDumbArchiveInput& ReadString(CvxString& str) override;
    CvxDumbArchiveInput& ReadDouble(double& d) override;
    CvxDumbArchiveInput& ReadFloat(float& f) override;
    CvxDumbArchiveInput& ReadInt(int32_t& i) override;
    CvxDumbArchiveInput& ReadChar(char16_t& c) override;
    CvxDumbArchiveInput& ReadByte(uint8_t& b) override;
    CvxDumbArchiveInput& SkipItem() override;
    CvxDumbArchiveInput& SkipList() override;
    int32_t RenumberComponentID(int32_t idFile, int32_t& idRunTime) override;

protected:
    CvxInputStream& Stream() noexcept { return *m_pStream; }
    const CvxSceneTokenTable& Tokens() const noexcept { return m_tokens; }
    const SvxSceneLimits& Limits() const noexcept { return m_limits; }

private:
    // The steps of Load; each starts after its token was read and returns after its list.
    void LoadWorld(CvxWorld& world);
    void ReadModules(CvxWorld& world);
    // Reads the node that pToken begins below pParent, cDepth nodes deep, and returns the token after it.
    const CvxAttributeProperty* ReadModuleNode(const CvxAttributeProperty* pToken, CvxLoadModule* pParent,
                                               int32_t cDepth);
    void ReadRegistrySection(CvxRenumber::EvxKind kind, bool fOpcodes);
    void ReadRegistryInstance(CvxRenumber::EvxKind kind, bool fOpcodes);
    void ReadPublicsSection();
    void ReadTree(CvxWorld& world);
    // The entity whose list was just opened and everything below it, with a stack of its own rather than
    // one call per level, so that a tree of any depth reads in constant stack space.
    void ReadEntity(CvxEntity* pEntity);
    // One item of an entity's list; true when it opened the entity's "Children" list.
    bool ReadEntityItem(const CvxAttributeProperty* pToken, CvxEntity* pEntity);
    void ReadAttributes(CvxEntity* pEntity);
    // The entity that a "Reference" names, linked as the last child of pEntity.
    void ReadReference(CvxEntity* pEntity);
    void ReadDerivedFrom(CvxEntity* pEntity);
    // Reads the rest of the file after the world's list, so that the stream's own checks run to the end.
    void ReadToEnd();
    const CvxAttributeProperty* NextToken();
    int32_t NextInt();

    // The sibling of the context property named so, found through a cache of each parent's names.
    const CvxAttributeProperty* FindSibling(std::string_view name);

    struct SvxSibling
    {
        std::string strName;
        const CvxAttributeProperty* pProperty;
    };
    using CvxSiblingList = std::vector<SvxSibling>;

    CvxURL m_url;
    std::unique_ptr<CvxInputStream> m_pStream;
    CvxSceneTextScanner m_scanner;
    CvxSceneTokenTable m_tokens;
    CvxRenumber m_renumber;
    SvxSceneLimits m_limits;
    std::unordered_map<const CvxDAGNode*, CvxSiblingList> m_siblings;
    const CvxDAGNode* m_pSiblingParent = nullptr;
    const CvxSiblingList* m_pSiblingList = nullptr;
};

} // namespace Quillomere
