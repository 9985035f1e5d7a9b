// The control's downloads: the transfer abstraction a container's bind host offers (open a URL, read what
// has arrived, hear of progress, data and the end), the file transfers of our own for local paths and file:
// URLs, the moniker file that binds one transfer to one download object, and the download objects that feed
// the world file, entity files and URL reads.
#pragma once

#include "Bus/bus.h"
#include "HostKit/httpfetch.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace Quillomere
{

// The binding status codes of the data download.
inline constexpr uint32_t kBindStatusBeginDownloadData = 4;
inline constexpr uint32_t kBindStatusDownloadingData = 5;
inline constexpr uint32_t kBindStatusEndDownloadData = 6;
// The status a failed world download sets for itself.
inline constexpr uint32_t kBindStatusFailed = 100;
// The pieces data is read in.
inline constexpr size_t kDownloadPiece = 16384;

// What an open transfer tells the one it feeds, on the container's thread.
class IvxBindStatus
{
public:
    virtual ~IvxBindStatus() = default;
    // cbTotal bytes have arrived so far; fLast: no more will.
    virtual void OnDataAvailable(uint64_t cbTotal, bool fLast) = 0;
    // Sizes are 64-bit so that large transfers neither wrap nor divide by zero further on.
    virtual void OnProgress(uint64_t cbProgress, uint64_t cbMax, uint32_t uStatus) = 0;
    virtual void OnStopBinding(bool fFailed) = 0;
};

// An open transfer: reads what has arrived and not been read yet.
class IvxUrlTransfer
{
public:
    virtual ~IvxUrlTransfer() = default;
    virtual size_t Read(uint8_t* pb, size_t cb) = 0;
};

// The container's way to URLs (the bind host of its client site).
class IvxBindHost
{
public:
    virtual ~IvxBindHost() = default;
    // Opens the URL asynchronously: the notifications come later, never inside Open. Null when it cannot
    // be opened. Destroying the transfer cancels it: no notification follows.
    virtual std::unique_ptr<IvxUrlTransfer> Open(const std::string& strUrl, IvxBindStatus& status) = 0;
};

// The local path of a plain path or a file: URL ("file:///p", "file://localhost/p", "file:p", with %XX
// escapes); false for any other URL.
bool LocalPathOfUrl(const std::string& strUrl, std::string& strPath);

// Transfers of local files, paced through a window of its own on the bus: every turn of the container's
// message loop hands over one more block of the file.
class CvxLocalBindHost : public IvxBindHost
{
public:
    explicit CvxLocalBindHost(CvxMessageBus& bus, uint64_t cbBlock = 4 * kDownloadPiece);
    ~CvxLocalBindHost() override;
    CvxLocalBindHost(const CvxLocalBindHost&) = delete;
    CvxLocalBindHost& operator=(const CvxLocalBindHost&) = delete;
    std::unique_ptr<IvxUrlTransfer> Open(const std::string& strUrl, IvxBindStatus& status) override;

private:
    class CvxFileTransfer;
    friend class CvxFileTransfer;
    uint32_t Handle(const SvxMessage& msg);

    CvxMessageBus& m_bus;
    uint64_t m_cbBlock;
    uint32_t m_hwnd = 0;
    uint32_t m_idNext = 1;
    std::map<uint32_t, CvxFileTransfer*> m_aTransfers;
};

// The bind host a container without URL services of its own gives the control: local paths and file: URLs
// through CvxLocalBindHost, http and https through the core's fetcher on a thread per transfer, within the
// limits; every notification comes on the thread that owns the bus. The data waits in memory until the
// download reads it.
class CvxFetchBindHost : public IvxBindHost
{
public:
    explicit CvxFetchBindHost(CvxMessageBus& bus, const SvxHTTPLimits& limits = SvxHTTPLimits());
    ~CvxFetchBindHost() override;
    CvxFetchBindHost(const CvxFetchBindHost&) = delete;
    CvxFetchBindHost& operator=(const CvxFetchBindHost&) = delete;
    std::unique_ptr<IvxUrlTransfer> Open(const std::string& strUrl, IvxBindStatus& status) override;

private:
    class CvxHttpTransfer;
    friend class CvxHttpTransfer;
    uint32_t Handle(const SvxMessage& msg);

    CvxMessageBus& m_bus;
    CvxLocalBindHost m_local;
    SvxHTTPLimits m_limits;
    uint32_t m_hwnd = 0;
    uint32_t m_idNext = 1;
    std::map<uint32_t, CvxHttpTransfer*> m_aTransfers;
};

// A new temporary file "qzv%x" and the extension, the counter from 0 up, in the process's private download
// folder (mode 0700), created exclusively so that nothing else's file is ever opened. Null when it cannot.
FILE* CreateDownloadFile(const std::string& strExtension, std::string& strPath);
// The extension of a download's temporary file: ".xyz" when the URL's text after its last '.' is 1 to 8
// letters or digits, else the default.
std::string DownloadExtension(const std::string& strUrl, const std::string& strDefault);

class CDownloadSink;

// Binds one transfer to one download object and hands the data over in pieces.
class CSinkMonikerFile : public IvxBindStatus
{
public:
    explicit CSinkMonikerFile(CDownloadSink& sink) noexcept : m_sink(sink) {}
    // Opens the URL through the bind host; false when it cannot be opened.
    bool Open(IvxBindHost& host, const std::string& strUrl);
    void OnDataAvailable(uint64_t cbTotal, bool fLast) override;
    void OnProgress(uint64_t cbProgress, uint64_t cbMax, uint32_t uStatus) override;
    void OnStopBinding(bool fFailed) override;
    // Reads from the transfer what has arrived and not been handed over (for a download that takes its
    // data when it wants it); 0 without a transfer.
    size_t Read(uint8_t* pb, size_t cb);

private:
    CDownloadSink& m_sink;
    std::unique_ptr<IvxUrlTransfer> m_pTransfer;
    uint64_t m_cbHanded = 0;
};

// A download object: its moniker file, and the operations the moniker file calls.
class CDownloadSink
{
public:
    virtual ~CDownloadSink() = default;
    void Attach(std::unique_ptr<CSinkMonikerFile> pFile) { m_pFile = std::move(pFile); }
    bool Attached() const noexcept { return m_pFile != nullptr; }
    // false when the download cannot start (its file cannot be made).
    virtual bool SetUrl(const std::string& strUrl) = 0;
    virtual bool Write(const uint8_t* pb, size_t cb) = 0;
    // How many bytes of newly arrived data to take now.
    virtual uint64_t Capacity(uint64_t cbNew) { return cbNew; }
    virtual void Done() = 0;
    virtual void CleanUp() = 0;
    virtual void Failed() = 0;
    virtual void Progress(uint32_t, uint64_t, uint64_t) {}
    // Closes and deletes the moniker file: the transfer is cancelled.
    void Close() { m_pFile.reset(); }

protected:
    size_t ReadTransfer(uint8_t* pb, size_t cb) { return m_pFile ? m_pFile->Read(pb, cb) : 0; }

private:
    std::unique_ptr<CSinkMonikerFile> m_pFile;
};

} // namespace Quillomere
