/*
 * Reads whole files up to a size limit, replaces them through a synced temporary file and a
 * rename, and moves unusable ones aside under a new name. writeAtomic builds on writeSynced for
 * the content and, like setAside, on syncFolder to make the rename itself durable. Failures come
 * back as return values, with the system's error text where the caller passes `why`.
 */
#include "engine/platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace td::safe_file {

namespace fs = std::filesystem;

namespace {

// Reads errno as it stands, so it has to be called before another system call can overwrite it.
std::string errnoText() { return std::strerror(errno); }

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write() may take fewer bytes than offered; the next round goes on from there.
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

ReadStatus read(const fs::path& path, size_t maxBytes, std::string& out, std::string* why) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadStatus::Missing;
        if (why) *why = errnoText();
        return ReadStatus::Error;
    }
    struct stat st {};
    // open() also succeeds on a folder or a device, whose size says nothing about what a read
    // would return.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why) *why = "not a regular file";
        ::close(fd);
        return ReadStatus::Error;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        if (why) *why = std::to_string(st.st_size) + " bytes, more than " + std::to_string(maxBytes);
        return ReadStatus::TooLarge;
    }
    // Reads up to one byte past the limit, so a file that grew after the stat is caught too.
    out.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        // Grows the buffer only when it is full, to one byte past the limit at most. With maxBytes
        // 12 and a file of 10 bytes it starts at 11; if the file has grown to 20, it becomes 13,
        // fills up, and 13 > 12 ends the loop as TooLarge.
        if (got == out.size()) out.resize(std::min(out.size() * 2, maxBytes + 1));
        if (got > maxBytes) break;
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (why) *why = errnoText();
            ::close(fd);
            out.clear();
            return ReadStatus::Error;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    if (got > maxBytes) {
        out.clear();
        if (why) *why = "more than " + std::to_string(maxBytes) + " bytes";
        return ReadStatus::TooLarge;
    }
    return ReadStatus::Ok;
}

bool writeSynced(const fs::path& path, std::string_view bytes, std::string* why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = errnoText();
        return false;
    }
    bool ok = writeAll(fd, bytes);
    if (!ok && why) *why = errnoText();
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        if (why) *why = errnoText();
    }
    // Some file systems report a write error only at close, so it counts as a failure too; an
    // earlier error keeps its own text.
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (why) *why = errnoText();
    }
    // The old content went with O_TRUNC, so a failure here leaves no file at all; writeAtomic
    // therefore passes a temporary name.
    if (!ok) ::unlink(path.c_str());
    return ok;
}

bool syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool writeAtomic(const fs::path& path, std::string_view bytes, std::string* why) {
    // A private name per process and call, so two writers never share a temporary file.
    static std::atomic<uint64_t> serial{0};
    const fs::path tmp = path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    if (!writeSynced(tmp, bytes, why)) return false;
    // The temporary file lies beside the target because rename() works only within one file
    // system, where it swaps the name in one step.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        if (why) *why = errnoText();
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolder(path.parent_path());
    return true;
}

fs::path setAside(const fs::path& path) {
    const std::string base = path.string() + ".corrupt-" + timestamp();
    fs::path target = base;
    std::error_code ec;
    // rename() would silently replace an existing target, so a free name is looked for: base, then
    // base-2, base-3. exists() follows links and misses a dangling one, hence the second test.
    for (int n = 2; fs::exists(target, ec) || fs::is_symlink(target, ec); ++n) target = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0) return {};
    syncFolder(path.parent_path());
    return target;
}

}  // namespace td::safe_file
