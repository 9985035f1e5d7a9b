// Loading script classes from their bytes through vrml.VRMLScriptClassLoader.
#include "VMBridge/javaloader.h"

#include "VMBridge/javabrowser.h"
#include "VMBridge/javathread.h"

#include "Core/io/fetch.h"
#include "Core/io/url.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace Quillomere
{

namespace
{

// Decides whether a script's url may run Java, splits the url into a directory and a class name,
// and hands both with the class bytes to the Java class loader. LoadScriptFromFile reads the file
// into a buffer and passes it to LoadScript, which checks the url before it makes a request to the
// Java side. The requests go through the marshalling thread given to the constructor, which also
// looks up the two classes they need. LoadScript lets a Java exception out as XvxJava, while
// LoadScriptFromFile turns failures into a warning and an empty object.
constexpr const char* kSourceFile = "javabrowser";
// A class file may not make the loader read without bound.
constexpr std::streamoff kMaxClassBytes = std::streamoff(16) << 20;
constexpr int32_t kLoadWarning = 10000;

// The length test comes first, so a text shorter than the prefix is never compared over the
// prefix's length.
bool StartsWith(const CvxConstantString& str, const CvxConstantString& strPrefix)
{
    return str.Length() >= strPrefix.Length() && str.Compare(strPrefix, strPrefix.Length()) == 0;
}

} // namespace

void SplitScriptURL(const CvxConstantString& strURL, CvxString& strDirectory, CvxString& strClass)
{
    int32_t iSlash = -1;
    for (int32_t i = 0; i < strURL.Length(); ++i)
        if (strURL[i] == u'/')
            iSlash = i;
    if (iSlash >= 0)
    {
        strDirectory = CvxString(CvxConstantString(strURL.String(), iSlash + 1));
        strClass = CvxString(CvxConstantString(strURL.String() + iSlash + 1, strURL.Length() - iSlash - 1));
    }
    else
    {
        strDirectory = CvxString();
        strClass = CvxString(strURL);
    }
    static const char16_t kExtension[] = u".class";
    constexpr int32_t cExtension = 6;
    // Searching from the end finds the last ".class" and drops what follows it: in "Foo.class?x" k
    // runs from 5 down to 3 and leaves "Foo", while "A.class.class" keeps "A.class". A name
    // shorter than six characters starts with a negative k and stays as it is.
    for (int32_t k = strClass.Length() - cExtension; k >= 0; --k)
        if (CvxConstantString(strClass.String() + k, cExtension) == CvxConstantString(kExtension, cExtension))
        {
            strClass = CvxString(CvxConstantString(strClass.String(), k));
            break;
        }
}

bool fJavaURLAllowed(const CvxConstantString& strAbsoluteURL)
{
    // A path without a scheme (letters, digits, "+", "-" and "." before a ":") is a local file, and so is a
    // file: URL.
    int32_t iColon = 0;
    while (iColon < strAbsoluteURL.Length())
    {
        const char16_t c = strAbsoluteURL[iColon];
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
              c == u'-' || c == u'.'))
            break;
        ++iColon;
    }
    if (iColon == 0 || iColon >= strAbsoluteURL.Length() || strAbsoluteURL[iColon] != u':')
        return true;
    if (CvxConstantString(strAbsoluteURL.String(), iColon).CompareI(CvxString(u"file")) == 0)
        return true;
    const char* pszTrusted = std::getenv("NIVREL_JAVA_TRUSTED_URLS");
    // Without the variable no url with a scheme other than file: is allowed.
    if (pszTrusted == nullptr)
        return false;
    const std::string strTrusted = pszTrusted;
    size_t iStart = 0;
    while (iStart < strTrusted.size())
    {
        size_t iEnd = strTrusted.find(' ', iStart);
        if (iEnd == std::string::npos)
            iEnd = strTrusted.size();
        // Two spaces in a row give iEnd == iStart. Such an empty piece is skipped, because an
        // empty prefix would match every url.
        if (iEnd > iStart &&
            StartsWith(strAbsoluteURL, CvxString::FromUTF8(strTrusted.substr(iStart, iEnd - iStart))))
            return true;
        iStart = iEnd + 1;
    }
    return false;
}

CvxJavaScriptLoader::CvxJavaScriptLoader(CvxJavaMarshallingThread& thread) : m_thread(thread)
{
    m_clsBrowser = m_thread.FindClass("vrml.Browser");
    // A class that is not found leaves its handle empty instead of failing the constructor; the
    // exception text is taken and dropped. LoadScript tests m_clsLoader for this case.
    CvxString strIgnored;
    m_thread.TakeException(strIgnored);
    m_clsLoader = m_thread.FindClass("vrml.VRMLScriptClassLoader");
    m_thread.TakeException(strIgnored);
    if (m_clsBrowser)
        RegisterBrowserNatives(m_thread, m_clsBrowser);
}

CvxJavaObject CvxJavaScriptLoader::LoadScript(CvxURLBuffer* pBuffer)
{
    if (!m_clsLoader || pBuffer == nullptr)
        return CvxJavaObject();
    const CvxString strAbsolute =
        pBuffer->pURL() != nullptr ? pBuffer->pURL()->strAbsoluteURL() : CvxString();
    // The check and the split both use this text without its fragment, so the url that was allowed
    // is also the one the Java loader gets.
    const CvxString strURL = CvxURL(strAbsolute, CvxString()).strURLNoFragment();
    if (!fJavaURLAllowed(strURL))
    {
        ReportJavaError(kLoadWarning,
                        CvxString(u"Java script not run: its url is neither local nor trusted: ") + strURL);
        return CvxJavaObject();
    }
    CvxString strDirectory;
    CvxString strClass;
    SplitScriptURL(strURL, strDirectory, strClass);
    const CvxJavaObject directory = m_thread.MakeString(&strDirectory);
    const CvxJavaObject name = m_thread.MakeString(&strClass);
    const CvxJavaObject bytes = m_thread.NewByteArray(pBuffer->Data(), pBuffer->Count());
    m_thread.ThrowPending(__LINE__, kSourceFile);
    // The arguments are held in CvxJavaObject because they were made by earlier requests, whose
    // local references ended with their frames.
    SvxJavaResult script = m_thread.CallStaticMethod(
        m_clsLoader, "loadScriptFromBuffer", "(Ljava/lang/String;Ljava/lang/String;[B)Lvrml/node/Script;",
        {JavaRef(directory), JavaRef(name), JavaRef(bytes)});
    m_thread.ThrowPending(__LINE__, kSourceFile);
    // A member of a local variable is not moved implicitly on return, hence the explicit move.
    return std::move(script.object);
}

CvxJavaObject CvxJavaScriptLoader::LoadScriptFromFile(CvxURL* pURL)
{
    try
    {
        if (pURL == nullptr)
            return CvxJavaObject();
        auto pBuffer = std::make_unique<CvxURLBuffer>(pURL);
        const std::string strFile = pURL->GetIFileName().UTF8();
        // Opening at the end makes tellg give the file's size; the seekg below goes back to the
        // start before reading.
        std::ifstream file(strFile, std::ios::binary | std::ios::ate);
        if (strFile.empty() || !file)
            throw XvxJava(__LINE__, kSourceFile, CvxString(u"cannot open ") + pURL->strURL());
        const std::streamoff cBytes = file.tellg();
        // tellg gives -1 on failure. The upper bound of 16777216 bytes also keeps the cast to
        // int32_t below from losing anything.
        if (cBytes < 0 || cBytes > kMaxClassBytes)
            throw XvxJava(__LINE__, kSourceFile, CvxString(u"not a class file: ") + pURL->strURL());
        pBuffer->Bytes().SetCount(static_cast<int32_t>(cBytes));
        file.seekg(0);
        if (cBytes > 0 && !file.read(reinterpret_cast<char*>(pBuffer->Bytes().Data()), cBytes))
            throw XvxJava(__LINE__, kSourceFile, CvxString(u"cannot read ") + pURL->strURL());
        // A refused url does not throw: LoadScript has written its own warning by then, so the
        // handler below adds no second one.
        return LoadScript(pBuffer.get());
    }
    catch (...)
    {
        // The caller goes on without a script; the reason is not lost.
        ReportJavaError(kLoadWarning, CvxString(u"Java script not loaded: ") + CurrentExceptionText());
        return CvxJavaObject();
    }
}

} // namespace Quillomere
