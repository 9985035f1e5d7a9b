// The scene file writer: CvxArchiveStdOut writes the text form (".QWS") and holds the Save that every scene
// form shares: the module tree, the registry entries the data refers to, and the entity tree.
#pragma once

#include "SceneStore/scenetokens.h"

#include "Core/io/dumbarchive.h"
#include "Core/io/stream.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

class CvxEntity;
class CvxLoadModule;
class CvxRenumber;
class CvxURL;
class CvxWorld;

class CvxArchiveStdOut : public CvxDumbArchiveOutput
{
public:
    // Writes to the URL's output stream; none throws XvxArchive code 0, as does a scene store whose token
    // table is not registered.
    explicit CvxArchiveStdOut(CvxURL& url);
    // Writes to a stream the caller opened.
    explicit CvxArchiveStdOut(std::unique_ptr<CvxOutputStream> pStream);
    // Completes the file and closes the stream.
    ~CvxArchiveStdOut() override;

    void Save(CvxWorld& world) override;

    CvxDumbArchiveOutput& WriteToken(const CvxAttributeProperty& token) override;
    CvxDumbArchiveOutput& WriteString(const CvxConstantString& str) override;
    CvxDumbArchiveOutput& WriteDouble(double d) override;
    CvxDumbArchiveOutput& WriteFloat(float f) override;
    CvxDumbArchiveOutput& WriteInt(int32_t i) override;
    CvxDumbArchiveOutput& WriteChar(char16_t c) override;
    CvxDumbArchiveOutput& WriteByte(uint8_t b) override;
    CvxDumbArchiveOutput& AddDataLength(int32_t n) override;
    CvxDumbArchiveOutput& StartList() override;
    CvxDumbArchiveOutput& WriteComment(const CvxConstantString& strText) override;
    CvxDumbArchiveOutput& BeginList() override;
    CvxDumbArchiveOutput& EndList() override;
    CvxDumbArchiveOutput& EndLine() override;
    CvxDumbArchiveOutput& WriteTypeToken() override;
    CvxDumbArchiveOutput& WriteCountToken() override;
    CvxDumbArchiveOutput& WriteInstanceToken() override;

    // Completes the file (what a form holds back until the end, the indentation a line still owes), then
    // flushes and closes the stream; false when anything failed to reach the target (a full disk). Writing
    // after it does nothing. The destructor closes a writer that is still open.
    virtual bool Close();

protected:
    CvxOutputStream& Stream() noexcept { return *m_pStream; }
    const CvxSceneTokenTable& Tokens() const noexcept { return m_tokens; }
    // Writes the indentation a new line still owes.
    void Indent();
    bool IsClosed() const noexcept { return m_fClosed; }

private:
    // The node, cDepth nodes deep, and the nodes below it as deep as a reader reads them.
    void WriteModuleNode(const CvxLoadModule* pNode, int32_t cDepth);
    void WriteRegistrySections(CvxWorld& world, const CvxRenumber& referenced);
    // An entity and everything below it.
    void WriteEntity(const CvxEntity* pEntity);
    // The entity's items up to its children; true when it has children and their list is open.
    bool WriteEntityHead(const CvxEntity* pEntity);
    void WriteAttributes(const CvxEntity* pEntity);

    std::unique_ptr<CvxOutputStream> m_pStream;
    CvxSceneTokenTable m_tokens;
    int32_t m_cDepth = 0;
    bool m_fLineStart = false;
    bool m_fClosed = false;
    bool m_fCloseResult = true;
};

} // namespace Quillomere
