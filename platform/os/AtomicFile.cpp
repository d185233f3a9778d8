/*
 * Replaces or moves files so that the target name switches from old to new content in one rename.
 * New content goes into a temporary file in the target's own folder, because a rename cannot cross
 * file systems. The order is what makes it last: write, set the mode, sync the file, close,
 * rename, sync the folder. A move tries a plain rename first and falls back to copying when the
 * system refuses with EXDEV. Failures are thrown as std::system_error, and destructors close
 * descriptors and remove a temporary file that was not placed.
 */
#include "platform/os/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace platform::os {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// A bare name such as "a.txt" has an empty parent path, which cannot be opened as a folder, so it
// becomes ".".
fs::path FolderOf(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Owns one descriptor and closes it on every way out, including exceptions; a negative one, from a
// failed open, is left alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Reported, unlike the destructor's: a delayed write error shows at the close.
    void Close(const std::string& what) {
        const int fd = fd_;
        // Cleared before the close, so the destructor does not close the number again when Fail
        // throws.
        fd_ = -1;
        if (::close(fd) != 0) Fail(errno, what);
    }

private:
    int fd_;
};

void Sync(int fd, const std::string& what) {
    if (::fsync(fd) != 0) Fail(errno, what);
}

void SyncFile(const fs::path& file) {
    // O_NOFOLLOW makes the open fail on a symbolic link instead of syncing whatever it points to.
    // Reading access is enough for fsync.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0) Fail(errno, "Cannot write " + file.string());
    Sync(fd.Get(), "Cannot write " + file.string());
}

// Makes a rename in the folder last. A file system that cannot sync a folder (EINVAL) keeps its
// renames as it does.
void SyncFolder(const fs::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0) Fail(errno, "Cannot sync the folder " + folder.string());
    if (::fsync(fd.Get()) != 0 && errno != EINVAL)
        Fail(errno, "Cannot sync the folder " + folder.string());
}

void WriteAll(int fd, const char* bytes, std::size_t size, const std::string& what) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, what);
        }
        // A write may take only part of the bytes; go on from where it stopped.
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

// A new file beside `target`, made exclusively (mkostemp is O_EXCL), removed again unless it was
// renamed into place.
class TemporaryBeside {
public:
    // mkostemp replaces the XXXXXX in place, so path_ then holds the real name. If it fails, the
    // constructor throws and the destructor does not run, so nothing is unlinked.
    explicit TemporaryBeside(const fs::path& target)
        : target_(target.string()),
          path_(target_ + ".part.XXXXXX"),
          fd_(::mkostemp(path_.data(), O_CLOEXEC)) {
        if (fd_.Get() < 0) Fail(errno, "Cannot create a temporary file for " + target_);
    }
    ~TemporaryBeside() {
        // An empty path means the file was renamed into place and there is nothing to remove.
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    int Fd() const { return fd_.Get(); }
    const std::string& Target() const { return target_; }

    // Synced, closed and renamed over the target; the target's folder is synced.
    void Place(mode_t mode) {
        // mkostemp creates the file for its owner only; fchmod sets the wanted mode exactly,
        // unaffected by the umask.
        if (::fchmod(fd_.Get(), mode) != 0) Fail(errno, "Cannot set the mode of " + target_);
        // Must come before the rename: otherwise a power cut could leave the new name on a file
        // whose content never reached the disk.
        Sync(fd_.Get(), "Cannot write " + target_);
        fd_.Close("Cannot write " + target_);
        if (::rename(path_.c_str(), target_.c_str()) != 0) Fail(errno, "Cannot replace " + target_);
        // The temporary name no longer exists; clearing it keeps the destructor from unlinking it.
        path_.clear();
        SyncFolder(FolderOf(target_));
    }

private:
    // The order of these three matters: members are initialised as declared, path_ is built from
    // target_, and fd_ is opened from path_.
    std::string target_;
    std::string path_;
    Descriptor fd_;
};

void CopyAcross(const fs::path& from, const fs::path& to) {
    Descriptor in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.Get() < 0) Fail(errno, "Cannot read " + from.string());
    struct stat info {};
    // Asked of the open descriptor rather than the path, so the mode belongs to the very file
    // being read.
    if (::fstat(in.Get(), &info) != 0) Fail(errno, "Cannot read " + from.string());
    TemporaryBeside copy(to);
    std::vector<char> buffer(1024 * 1024);
    while (true) {
        const ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, "Cannot read " + from.string());
        }
        if (n == 0) break;
        WriteAll(copy.Fd(), buffer.data(), static_cast<std::size_t>(n),
                 "Cannot write " + to.string());
    }
    // Keeps the permission, set-ID and sticky bits and drops the file type: 0100644 becomes 0644.
    copy.Place(info.st_mode & 07777);
}

}  // namespace

void WriteFileAtomically(const fs::path& target, std::string_view bytes, fs::perms mode) {
    TemporaryBeside file(target);
    WriteAll(file.Fd(), bytes.data(), bytes.size(), "Cannot write " + target.string());
    file.Place(static_cast<mode_t>(mode & fs::perms::mask));
}

void MoveFileAtomically(const fs::path& from, const fs::path& to) {
    const fs::path folder = FolderOf(to);
    struct stat source {
    }, place{};
    // lstat, because rename moves a link itself and not the file behind it. The folder is looked
    // up with stat, since the file ends up in the folder a link leads to.
    if (::lstat(from.c_str(), &source) != 0) Fail(errno, "Cannot move " + from.string());
    if (::stat(folder.c_str(), &place) != 0) Fail(errno, "Cannot move into " + folder.string());
    // Synced once: here when the rename keeps the file's blocks, else its copy.
    const bool sameDevice = source.st_dev == place.st_dev;
    // Regular files only: SyncFile refuses links, and opening a pipe for reading could block until
    // a writer comes.
    if (sameDevice && S_ISREG(source.st_mode)) SyncFile(from);
    if (::rename(from.c_str(), to.c_str()) == 0) {
        // The rename can succeed although the device numbers differ; the file was not synced above
        // in that case, so it is synced here.
        if (!sameDevice && S_ISREG(source.st_mode)) SyncFile(to);
        SyncFolder(folder);
        return;
    }
    // EXDEV alone leads to the copy; other errors would not be cured by it.
    if (errno != EXDEV) Fail(errno, "Cannot move " + from.string() + " to " + to.string());
    CopyAcross(from, to);
    // Removed only after the copy is synced and in place, so a failure here leaves two complete
    // files rather than none.
    if (::unlink(from.c_str()) != 0)
        Fail(errno, "Cannot remove " + from.string() + " after copying it to " + to.string());
}

}  // namespace platform::os
