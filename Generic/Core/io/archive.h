// Readers and writers of file formats: the archive exception XvxArchive with its codes, the reader and writer
// bases CvxArchiveInput and CvxArchiveOutput, and the registered archive descriptions that choose one by file
// name or MIME type.
#pragma once

#include "Core/base/exception.h"
#include "Core/base/ustring.h"
#include "Core/model/description.h"

#include <cstdint>

namespace Quillomere
{

class CvxErrorInterface;
class CvxInputStream;
class CvxModule;
class CvxOutputStream;
class CvxURL;
class CvxWorld;

// A small category of archives. The multi-loader keeps one no-clearing counter per value, so values stay
// below kArchiveTypeLimit.
enum EvxArchiveType : int32_t
{
    evxArchiveNone = 0,    // what the look-ups answer when nothing accepts a name
    evxArchiveDefault = 1, // reader objects of scene files and VRML97
    evxArchiveScene = 2,   // the descriptions of scene files and VRML97
    evxArchiveImage = 4,   // picture readers, their descriptions and their reader objects
    evxArchiveSound = 8,   // sound-file readers, their descriptions and their reader objects
};
inline constexpr int32_t kArchiveTypeLimit = 32;

// The codes of XvxArchive, with the texts the archives give them. Texts with a part of their own (a name, a
// number) are composed where they are thrown; the fixed ones are below.
enum EvxArchiveError : int32_t
{
    evxArcNoStream = 0,        // the URL gave no usable stream: which file, and why (XvxArchiveFile)
    evxArcUnknownType = 1,     // "Unknown attribute type N." / "Unknown attribute component typeN."
    evxArcBadReference = 3,    // "Invalid reference to entity #N."
    evxArcExpectValue = 4,     // "Expecting string value after token." / "... a character value ..."
    evxArcReadFailed = 5,      // a read failed, or the compressed data is damaged (XvxArchiveFile)
    evxArcBadFormat = 6,       // name + " is not a recognised file format" / "Invalid file header"
    evxArcEndOfFile = 7,       // "Unexpected end of file found" (or which compressed file is cut short)
    evxArcExpectOpen = 8,      // "Expecting '{'."
    evxArcExpectClose = 9,     // "Expecting '}'."
    evxArcExpectCount = 10,    // "Expecting count for array."
    evxArcExpectInstance = 11, // "Expecting instance of array element."
    evxArcExpectType = 12,     // "Expecting component type."
    evxArcBadCount = 13,       // "Invalid count N for array." (a count no array can have)
    evxArcUnknownToken = 14,   // "Unknown token 'name'." / "Unknown tag ID #N."
    evxArcTooDeep = 15,        // "Values nested too deeply." (beyond the codec's limits)
    evxArcTooLarge = 16,       // a file or a value larger than the reader's limits
    evxArcBadCharacter = 17,   // "Invalid character in string." / "Invalid character value."
    evxArcBadLinefeed = 18,    // "Invalid linefeed in string." / "Invalid linefeed in character value."
    evxArcOutOfMemory = 19,    // "out of memory": the reader could not allocate what the file asks for
    // "Cannot find registry entry called 'P'." / "Registry entry 'P' is incorrect type."
    evxArcRegistry = 20,
};

inline constexpr const char16_t* kArcTextNotRecognised = u" is not a recognised file format";
inline constexpr const char16_t* kArcTextBadHeader = u"Invalid file header";
inline constexpr const char16_t* kArcTextEndOfFile = u"Unexpected end of file found";
inline constexpr const char16_t* kArcTextExpectOpen = u"Expecting '{'.";
inline constexpr const char16_t* kArcTextExpectClose = u"Expecting '}'.";
inline constexpr const char16_t* kArcTextExpectCount = u"Expecting count for array.";
inline constexpr const char16_t* kArcTextExpectInstance = u"Expecting instance of array element.";
inline constexpr const char16_t* kArcTextExpectType = u"Expecting component type.";
inline constexpr const char16_t* kArcTextTooDeep = u"Values nested too deeply.";

// The one exception of readers and writers: a code and a text. Thrown by value, caught by reference.
class XvxArchive : public XvxException
{
public:
    // Code 0, empty text, line 0, no file.
    XvxArchive();
    XvxArchive(int32_t iCode, const CvxConstantString& strText, int32_t iLine, const char* pszFile);
    XvxArchive(const XvxArchive&) = default;
    XvxArchive& operator=(const XvxArchive&) = default;

    int32_t Error() const noexcept { return m_iCode; }
    const CvxString& strText() const noexcept { return m_strText; }
    CvxString strDescription() const override { return m_strText; }

private:
    int32_t m_iCode;
    CvxString m_strText;
};

// A file that a reader or writer could not open, read or write. The text says which file, whether it was
// read or written, and why ("Cannot open file 'a.qws' for reading: No such file or directory"); the reason
// is the system's (or zlib's) own words alone, for callers that phrase the message themselves.
class XvxArchiveFile : public XvxArchive
{
public:
    XvxArchiveFile(int32_t iCode, const CvxConstantString& strText, const CvxConstantString& strReason,
                   int32_t iLine, const char* pszFile);

    const CvxString& strReason() const noexcept { return m_strReason; }

private:
    CvxString m_strReason;
};

// What a reader throws when the stream gives no more bytes in the middle of the file: at the file's real end
// XvxArchive code 7 "Unexpected end of file found"; after a failure of the stream the XvxArchiveFile of its
// error (code 7 for cut compressed data, 5 for a failed read or damaged compressed data, 16 beyond the
// stream's byte limit).
[[noreturn]] void TvxThrowEndOfStream(const CvxInputStream& stream);
// The XvxArchiveFile for a stream that failed: code 0 when it could not be opened (without a source line,
// like every failure to get a stream), else as above; a failed write is code 5.
XvxArchiveFile TvxStreamFailure(const CvxInputStream& stream);
XvxArchiveFile TvxStreamFailure(const CvxOutputStream& stream);
// The XvxArchiveFile (code 0) for a URL that gave no stream at all.
XvxArchiveFile TvxNoStream(const CvxURL& url, bool fWriting);

// The base of every reader. While a reader of an archive type exists, no multi-loader drops the finished
// entries of that type (a reader reading a world may ask for a file another attribute loaded already).
class CvxArchiveInput
{
public:
    explicit CvxArchiveInput(EvxArchiveType type = evxArchiveDefault);
    CvxArchiveInput(const CvxArchiveInput&) = delete;
    CvxArchiveInput& operator=(const CvxArchiveInput&) = delete;
    virtual ~CvxArchiveInput();

    // Reads the file into the world (which the caller made empty); failures throw XvxArchive.
    virtual void Load(CvxWorld& world) = 0;
    // The core's archive error list, or null while the core is not running.
    virtual CvxErrorInterface* pErrorList();
    // The ID of the world being loaded; 0 outside Load.
    virtual int32_t WorldID() const { return m_idWorld; }
    virtual EvxArchiveType Type() const { return m_type; }

protected:
    // What every reader does once the world's content is built: index tables, active fields,
    // "POI/World/OnCreate", attribute initialisation, "POI/World/OnInit".
    virtual void InitializeWorld(CvxWorld& world);

    // Sets the world ID for the span of a Load, and back to 0 however the Load ends.
    class CvxLoadScope
    {
    public:
        CvxLoadScope(CvxArchiveInput& archive, int32_t idWorld) noexcept : m_archive(archive)
        {
            m_archive.m_idWorld = idWorld;
        }
        CvxLoadScope(const CvxLoadScope&) = delete;
        CvxLoadScope& operator=(const CvxLoadScope&) = delete;
        ~CvxLoadScope() { m_archive.m_idWorld = 0; }

    private:
        CvxArchiveInput& m_archive;
    };
    void SetWorldID(int32_t idWorld) noexcept { m_idWorld = idWorld; }

private:
    int32_t m_idWorld;
    EvxArchiveType m_type;
};

// The base of every writer.
class CvxArchiveOutput
{
public:
    CvxArchiveOutput() noexcept : m_idWorld(0) {}
    CvxArchiveOutput(const CvxArchiveOutput&) = delete;
    CvxArchiveOutput& operator=(const CvxArchiveOutput&) = delete;
    virtual ~CvxArchiveOutput() = default;

    virtual void Save(CvxWorld& world) = 0;
    virtual CvxErrorInterface* pErrorList();
    // The ID of the world being saved; 0 outside Save.
    virtual int32_t WorldID() const { return m_idWorld; }

protected:
    // Puts every entity's parents in the order a depth-first walk meets them, so a writer walking the tree
    // meets each entity first through its first parent.
    virtual void PrepareWorld(CvxWorld& world);

    class CvxSaveScope
    {
    public:
        CvxSaveScope(CvxArchiveOutput& archive, int32_t idWorld) noexcept : m_archive(archive)
        {
            m_archive.m_idWorld = idWorld;
        }
        CvxSaveScope(const CvxSaveScope&) = delete;
        CvxSaveScope& operator=(const CvxSaveScope&) = delete;
        ~CvxSaveScope() { m_archive.m_idWorld = 0; }

    private:
        CvxArchiveOutput& m_archive;
    };
    void SetWorldID(int32_t idWorld) noexcept { m_idWorld = idWorld; }

private:
    int32_t m_idWorld;
};

using PvxArchiveInputFactory = CvxArchiveInput* (*)(CvxURL& url);
using PvxArchiveOutputFactory = CvxArchiveOutput* (*)(CvxURL& url);

// What the registry knows of one file format: a name for users, its MIME types and file-name endings (each
// list ";"-separated, the endings with their leading "."), and its archive type. The tag is empty. The
// registry owns the description until the module that registered it deletes it.
class CvxArchiveDescription : private CvxRegistryConstruction<CvxArchiveDescription>, public CvxDescription
{
public:
    CvxArchiveDescription(EvxArchiveType type, const CvxConstantString& strPath,
                          const CvxConstantString& strUserName, const CvxConstantString& strFileTypes,
                          const CvxConstantString& strExtensions, CvxModule* pModule, CvxWorld* pWorld);

    const CvxString& strUserName() const noexcept { return m_strUserName; }
    const CvxString& strFileTypes() const noexcept { return m_strFileTypes; }
    const CvxString& strExtensions() const noexcept { return m_strExtensions; }
    EvxArchiveType Type() const noexcept { return m_type; }

    // 1 when the name ends with one of the endings, compared without regard to case (so an ending may hold
    // more than one dot, ".WRL.GZ"); an empty list accepts nothing.
    int32_t fAcceptsExtension(const CvxConstantString& strName) const;
    // 1 when the MIME type equals one of the listed types, compared without regard to case.
    int32_t fAcceptsFileType(const CvxConstantString& strFileType) const;

private:
    CvxString m_strUserName;
    CvxString m_strFileTypes;
    CvxString m_strExtensions;
    EvxArchiveType m_type;
};

// A reader's description below "Archives/Input/". The look-ups walk the descriptions in registration order
// and take the first that accepts; the URL is only handed to the factory.
class CvxArchiveDescriptionInput : private CvxRegistryConstruction<CvxArchiveDescriptionInput>,
                                   public CvxArchiveDescription
{
public:
    CvxArchiveDescriptionInput(EvxArchiveType type, const CvxConstantString& strPath,
                               const CvxConstantString& strUserName, PvxArchiveInputFactory pfnFactory,
                               const CvxConstantString& strFileTypes, const CvxConstantString& strExtensions,
                               CvxModule* pModule, CvxWorld* pWorld);

    // A new reader for the URL, or null when the description has no factory.
    CvxArchiveInput* Create(CvxURL& url) const;

    // The description that reads the name: a "#" fragment after the last "." is cut off first; a name without
    // "." has none. Null when nothing accepts it.
    static CvxArchiveDescriptionInput* FindByExtension(const CvxConstantString& strName);
    static CvxArchiveDescriptionInput* FindByFileType(const CvxConstantString& strFileType);

    // A new reader for the name; XvxArchive 6 (name + " is not a recognised file format") when none.
    static CvxArchiveInput* CreateFromExtension(const CvxConstantString& strName, CvxURL& url);
    // A new reader for the MIME type, or null.
    static CvxArchiveInput* CreateFromFileType(const CvxConstantString& strFileType, CvxURL& url);
    // The archive type of the description that would be chosen; evxArchiveNone when none.
    static EvxArchiveType TypeFromExtension(const CvxConstantString& strName);
    static EvxArchiveType TypeFromExtension(const CvxConstantString& strName, CvxURL&)
    {
        return TypeFromExtension(strName);
    }
    static EvxArchiveType TypeFromFileType(const CvxConstantString& strFileType);
    static EvxArchiveType TypeFromFileType(const CvxConstantString& strFileType, CvxURL&)
    {
        return TypeFromFileType(strFileType);
    }
    // 1 when a reader would be found, else 0.
    static int32_t HandleExtension(const CvxConstantString& strName);
    static int32_t HandleExtension(const CvxConstantString& strName, CvxURL&)
    {
        return HandleExtension(strName);
    }
    static int32_t HandleFileType(const CvxConstantString& strFileType);
    static int32_t HandleFileType(const CvxConstantString& strFileType, CvxURL&)
    {
        return HandleFileType(strFileType);
    }

private:
    PvxArchiveInputFactory m_pfnFactory;
};

// A writer's description below "Archives/Output/".
class CvxArchiveDescriptionOutput : private CvxRegistryConstruction<CvxArchiveDescriptionOutput>,
                                    public CvxArchiveDescription
{
public:
    CvxArchiveDescriptionOutput(EvxArchiveType type, const CvxConstantString& strPath,
                                const CvxConstantString& strUserName, PvxArchiveOutputFactory pfnFactory,
                                const CvxConstantString& strFileTypes, const CvxConstantString& strExtensions,
                                CvxModule* pModule, CvxWorld* pWorld);

    CvxArchiveOutput* Create(CvxURL& url) const;

    // The description that writes the name: only the part from the last "." on is matched (no fragment is
    // cut); a name without "." has none.
    static CvxArchiveDescriptionOutput* FindByExtension(const CvxConstantString& strName);
    static CvxArchiveDescriptionOutput* FindByFileType(const CvxConstantString& strFileType);

    // A new writer for the name, or null.
    static CvxArchiveOutput* CreateFromExtension(const CvxConstantString& strName, CvxURL& url);
    // A new writer for the MIME type; XvxArchive 6 (type + " is not a recognised file format") when none.
    static CvxArchiveOutput* CreateFromFileType(const CvxConstantString& strFileType, CvxURL& url);
    static int32_t HandleExtension(const CvxConstantString& strName);
    static int32_t HandleExtension(const CvxConstantString& strName, CvxURL&)
    {
        return HandleExtension(strName);
    }
    static int32_t HandleFileType(const CvxConstantString& strFileType);
    static int32_t HandleFileType(const CvxConstantString& strFileType, CvxURL&)
    {
        return HandleFileType(strFileType);
    }

private:
    PvxArchiveOutputFactory m_pfnFactory;
};

} // namespace Quillomere
