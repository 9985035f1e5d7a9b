// A file written whole or not at all: the new version goes to a temporary file beside it, which is renamed
// over it only once it is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Quillomere
{

// One new version of one file. Until Commit the file keeps what it had (or stays absent): a failed write, an
// exception or a signal that ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT) leaves no trace of the new
// version behind.
class CvxReplacementFile
{
public:
    CvxReplacementFile() = default;
    CvxReplacementFile(const CvxReplacementFile&) = delete;
    CvxReplacementFile& operator=(const CvxReplacementFile&) = delete;
    // Removes the temporary file unless Commit renamed it.
    ~CvxReplacementFile();

    // Creates the temporary file for the file at the path, which is a new file or an existing regular file (a
    // symbolic link is followed, and stays a link). Anything else (a folder, a FIFO, a device) is refused
    // before it is opened, so nothing waits in open for a reader; so is an existing file this process may not
    // write, or whose folder takes no new file. The temporary file gets the existing file's permissions,
    // else those of a new file. Returns an empty text, or why the file cannot be written in the system's
    // words ("No such file or directory", "Is a directory", "Permission denied", "not a regular file"; with
    // " in its folder" when the folder of an existing file is the obstacle).
    std::string Create(const std::string& strPath);
    // The temporary file, open for writing; -1 before Create and after Commit.
    int fd() const noexcept { return m_fd; }
    // Puts the data on the disk and renames the temporary file over the file. Returns an empty text, or why
    // that failed; the temporary file is then removed and the file keeps what it had.
    std::string Commit();

private:
    void Discard() noexcept;

    std::string m_strTarget;
    std::string m_strTemporary;
    int m_fd = -1;
};

// Writes all the bytes to the descriptor, again after an interrupted or partial write; empty, or why not in
// the system's words ("No space left on device", "File too large").
std::string WriteAll(int fd, const uint8_t* pData, size_t cBytes);

} // namespace Quillomere
