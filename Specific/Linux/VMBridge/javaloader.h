// CvxJavaScriptLoader: turns the bytes of a class file into a running vrml.node.Script object, with the
// directory of its url for the classes it uses in turn.
#pragma once

#include "VMBridge/javavm.h"

#include "Core/base/ustring.h"

namespace Quillomere
{

class CvxJavaMarshallingThread;
class CvxURL;
class CvxURLBuffer;

// The directory (up to and including the last "/") and the class name (without its last ".class" and what
// follows) of a script url's text.
void SplitScriptURL(const CvxConstantString& strURL, CvxString& strDirectory, CvxString& strClass);

// Whether a script of that absolute url may run: a local file, or a url that begins with one of the prefixes
// in $NIVREL_JAVA_TRUSTED_URLS (separated by spaces). A Java class runs with every right of the process.
bool fJavaURLAllowed(const CvxConstantString& strAbsoluteURL);

class CvxJavaScriptLoader
{
public:
    // Finds vrml.Browser and vrml.VRMLScriptClassLoader, and binds vrml.Browser's natives.
    explicit CvxJavaScriptLoader(CvxJavaMarshallingThread& thread);
    CvxJavaScriptLoader(const CvxJavaScriptLoader&) = delete;
    CvxJavaScriptLoader& operator=(const CvxJavaScriptLoader&) = delete;

    // The script object of the buffer's class, or an empty object when the loader has no class loader or
    // the url may not run Java; a Java exception of the load is thrown as XvxJava.
    CvxJavaObject LoadScript(CvxURLBuffer* pBuffer);
    // The same for the file of a url, fetched when needed; every failure gives an empty object and one
    // warning in the error list.
    CvxJavaObject LoadScriptFromFile(CvxURL* pURL);

    const CvxJavaObject& BrowserClass() const noexcept { return m_clsBrowser; }
    const CvxJavaObject& LoaderClass() const noexcept { return m_clsLoader; }

private:
    CvxJavaMarshallingThread& m_thread;
    CvxJavaObject m_clsBrowser;
    CvxJavaObject m_clsLoader;
};

} // namespace Quillomere
