// The binary scene forms: CvxArchiveStdInBin reads ".QWB" and ".QWR" files; CvxArchiveStdOutBin writes
// ".QWB" and CvxArchiveStdOutRelease ".QWR" (the binary form without what release files leave out).
#pragma once

#include "SceneStore/arcstdin.h"
#include "SceneStore/arcstdout.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

// Tokens are records of a signed prefix integer (the ID times 2, plus 1 when the token opens a list) and an
// unsigned prefix integer (the data length, which the reader reads and does not use). The rest of Load,
// the context, the renumber table and the bulk operations are those of the text reader.
class CvxArchiveStdInBin : public CvxArchiveStdIn
{
public:
    explicit CvxArchiveStdInBin(CvxURL& url) : CvxArchiveStdIn(url) {}
    CvxArchiveStdInBin(std::unique_ptr<CvxInputStream> pStream, const CvxURL& url)
        : CvxArchiveStdIn(std::move(pStream), url)
    {
    }

    CvxDumbArchiveInput& ReadToken(const CvxAttributeProperty*& pToken) override;
    CvxDumbArchiveInput& ReadString(CvxString& str) override;
    CvxDumbArchiveInput& ReadDouble(double& d) override;
    CvxDumbArchiveInput& ReadFloat(float& f) override;
    CvxDumbArchiveInput& ReadInt(int32_t& i) override;
    CvxDumbArchiveInput& ReadChar(char16_t& c) override;
    CvxDumbArchiveInput& ReadByte(uint8_t& b) override;
    // A binary value does not tell its extent: skipping leaves the stream where it is.
    CvxDumbArchiveInput& SkipItem() override { return *this; }
    CvxDumbArchiveInput& SkipList() override { return *this; }

private:
    // A character code read from the file, which must fit in 16 bits (code 17 otherwise).
    char16_t CheckedChar(uint32_t uCode, bool fString);

    // The previous record opened a list: the next token is its "{".
    bool m_fPendingList = false;
    uint32_t m_cDataLength = 0;
    CvxSceneStringBuffer m_text;
};

// A token is held until the next token or value comes (or the file ends), so that the list flag and the data
// length that follow it can still be added to its record.
class CvxArchiveStdOutBin : public CvxArchiveStdOut
{
public:
    explicit CvxArchiveStdOutBin(CvxURL& url) : CvxArchiveStdOut(url) {}
    explicit CvxArchiveStdOutBin(std::unique_ptr<CvxOutputStream> pStream)
        : CvxArchiveStdOut(std::move(pStream))
    {
    }
    ~CvxArchiveStdOutBin() override;

    CvxDumbArchiveOutput& WriteToken(const CvxAttributeProperty& token) override;
    // A string ends at its first character 0 in this form: one that holds the character is refused, with an
    // error entry in the error list, and written empty.
    CvxDumbArchiveOutput& WriteString(const CvxConstantString& str) override;
    CvxDumbArchiveOutput& WriteDouble(double d) override;
    CvxDumbArchiveOutput& WriteFloat(float f) override;
    CvxDumbArchiveOutput& WriteInt(int32_t i) override;
    CvxDumbArchiveOutput& WriteChar(char16_t c) override;
    CvxDumbArchiveOutput& WriteByte(uint8_t b) override;
    CvxDumbArchiveOutput& AddDataLength(int32_t n) override;
    CvxDumbArchiveOutput& StartList() override;
    CvxDumbArchiveOutput& WriteComment(const CvxConstantString&) override { return *this; }
    CvxDumbArchiveOutput& BeginList() override { return StartList(); }
    CvxDumbArchiveOutput& EndList() override;
    CvxDumbArchiveOutput& EndLine() override { return *this; }

    // Writes the held token (the world's last "}"), then closes as the text writer does.
    bool Close() override;

private:
    // Writes the held token's record, if any.
    void WriteHeld();

    const CvxAttributeProperty* m_pHeld = nullptr;
    // The token written last, which a string value belongs to.
    const CvxAttributeProperty* m_pWritten = nullptr;
    int32_t m_cDataLength = 0;
    bool m_fList = false;
};

// The binary writer for release files: usage code 4.
class CvxArchiveStdOutRelease : public CvxArchiveStdOutBin
{
public:
    using CvxArchiveStdOutBin::CvxArchiveStdOutBin;
    int32_t UsageType() const override { return evxUsageReleaseFile; }
};

} // namespace Quillomere
