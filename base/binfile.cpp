/*
 * Implements the disk-file stream with POSIX descriptor calls. The constructor may create the
 * file, checks it, then opens it through _Open, which takes its mode from the read and write
 * flags. Each operation clears the error text before its call, and SetError rebuilds it from the
 * path, a message and the current errno. Write, WriteAt and ChangeSize ask ApproveChange first and
 * call NotifyClients only after success. Every transfer loop retries interrupted and partial
 * calls.
 */
#include "base/binfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CL_BinaryFile::CL_BinaryFile(const char* name, unsigned short openFlags)
    : path(name), flags(openFlags) {
    const char* p = path.Text();
    if (flags & CL_FileCreate) {
        // O_TRUNC empties an existing file; the descriptor is closed at once because _Open reopens
        // with the mode the flags choose.
        const int fd = ::open(p, O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            SetError("BinaryFile constructor: create failed");
            return;
        }
        ::close(fd);
    }
    // Both read and write permission are required whatever the flags; a failure here leaves the
    // handle at -1, so IsOpen is false and the error text names this step.
    if (::access(p, R_OK | W_OK) != 0) {
        SetError("BinaryFile constructor: file does not exist");
        return;
    }
    struct stat st {};
    if (::stat(p, &st) != 0) {
        SetError("BinaryFile constructor: stat failed");
        return;
    }
    _Open();
}

CL_BinaryFile::~CL_BinaryFile() {
    _Close();
}

const char* CL_BinaryFile::ClassName() const {
    return "CL_BinaryFile";
}

long CL_BinaryFile::ClassId() const {
    return 32;
}

void CL_BinaryFile::SetError(const char* message) {
    if (message == nullptr || *message == '\0') {
        error = CL_String();
        return;
    }
    // errno is saved before the formatting call so the text reports the code of the failing system
    // call.
    const int code = errno;
    error.AssignWithFormat("File '%s': %s: %s", path.Text(), message, std::strerror(code));
}

bool CL_BinaryFile::_Open() {
    error = CL_String();
    int mode;
    // Read and write together give O_RDWR; with neither bit, as with CL_FileCreate alone, flags 4
    // is reported as 0x0004 and nothing is opened.
    if ((flags & CL_FileRead) && (flags & CL_FileWrite))
        mode = O_RDWR;
    else if (flags & CL_FileRead)
        mode = O_RDONLY;
    else if (flags & CL_FileWrite)
        mode = O_WRONLY;
    else {
        char message[64];
        std::snprintf(message, sizeof message,
                      "BinaryFile constructor: invalid  flags parameter 0x%04x",
                      static_cast<unsigned>(flags));
        SetError(message);
        return false;
    }
    // A reopen closes the current descriptor first so only one stays held.
    if (handle >= 0)
        _Close();
    handle = ::open(path.Text(), mode | O_CLOEXEC);
    if (handle < 0) {
        handle = -1;
        SetError("BinaryFile::_Open: open call failed");
        return false;
    }
    return true;
}

void CL_BinaryFile::_Close() {
    if (handle >= 0) {
        ::close(handle);
        handle = -1;
    }
}

// Loops until n bytes, end of file or a failure; n = 10 with 4 bytes left reads 4, the next read
// returns 0, and 4 is answered.
long CL_BinaryFile::Read(unsigned char* buf, long n) {
    error = CL_String();
    if (n <= 0)
        return 0;
    long done = 0;
    while (done < n) {
        const ssize_t got = ::read(handle, buf + done, static_cast<size_t>(n - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Once some bytes have arrived, a failure ends the loop and the partial count is
            // answered with no error text.
            if (done > 0)
                break;
            SetError("BinaryFile::Read: read call failed");
            return static_cast<long>(got);
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// The refusal returns before the error text is cleared, so the text of an earlier failure remains.
bool CL_BinaryFile::Write(const unsigned char* buf, long n) {
    if (!(flags & CL_FileWrite) || !ApproveChange())
        return false;
    error = CL_String();
    long done = 0;
    while (done < n) {
        const ssize_t put = ::write(handle, buf + done, static_cast<size_t>(n - done));
        if (put < 0 && errno == EINTR)
            continue;
        // A write that moves zero bytes is reported as ENOSPC, which gives the text a system
        // reason and keeps the loop from spinning.
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            SetError("BinaryFile::Write: write call failed");
            return false;
        }
        done += put;
    }
    NotifyClients();
    return true;
}

long CL_BinaryFile::ReadAt(long offset, unsigned char* buf, long n) {
    error = CL_String();
    if (n <= 0)
        return 0;
    long done = 0;
    while (done < n) {
        // Each call reads at offset + done, so a short read of 30 of 50 bytes at offset 100
        // continues at 130 without moving the descriptor's offset.
        const ssize_t got = ::pread(handle, buf + done, static_cast<size_t>(n - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (done > 0)
                break;
            SetError("BinaryFile::Read: read call failed");
            return static_cast<long>(got);
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool CL_BinaryFile::WriteAt(long offset, const unsigned char* buf, long n) {
    if (!(flags & CL_FileWrite) || !ApproveChange())
        return false;
    error = CL_String();
    long done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(handle, buf + done, static_cast<size_t>(n - done),
                                     static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            SetError("BinaryFile::Write: write call failed");
            return false;
        }
        done += put;
    }
    NotifyClients();
    return true;
}

bool CL_BinaryFile::SeekTo(long offset) {
    error = CL_String();
    if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) {
        SetError("BinaryFile::SeekTo: lseek call failed");
        return false;
    }
    return true;
}

bool CL_BinaryFile::SeekRelative(long delta) {
    error = CL_String();
    if (::lseek(handle, static_cast<off_t>(delta), SEEK_CUR) < 0) {
        SetError("BinaryFile::SeekRelative: lseek call failed");
        return false;
    }
    return true;
}

bool CL_BinaryFile::SeekToEnd() {
    error = CL_String();
    if (::lseek(handle, 0, SEEK_END) < 0) {
        SetError("BinaryFile::SeekToEnd: seek call failed");
        return false;
    }
    return true;
}

// Unlike Write there is no CL_FileWrite check; ftruncate itself fails on a descriptor not open for
// writing, and that failure sets the error text.
bool CL_BinaryFile::ChangeSize(long size) {
    if (!ApproveChange())
        return false;
    error = CL_String();
    if (::ftruncate(handle, static_cast<off_t>(size)) != 0) {
        SetError("BinaryFile::ChangeSize: chsize  call failed");
        return false;
    }
    NotifyClients();
    return true;
}

long CL_BinaryFile::Size() const {
    struct stat st {};
    if (::fstat(handle, &st) != 0)
        return -1;
    return static_cast<long>(st.st_size);
}

// A failed query counts as the end, so a closed file reads as at its end; offset 512 in a 512-byte
// file is also the end.
bool CL_BinaryFile::Eof() const {
    const long at = Offset();
    const long size = Size();
    return at < 0 || size < 0 || at == size;
}

// Seeking by 0 from the current offset reads the position without moving it.
long CL_BinaryFile::Offset() const {
    const off_t here = ::lseek(handle, 0, SEEK_CUR);
    return here < 0 ? -1 : static_cast<long>(here);
}

CL_String CL_BinaryFile::ErrorString() const {
    return error;
}
