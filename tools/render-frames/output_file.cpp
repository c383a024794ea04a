// The safe write of render-frames' output: the signal handler that removes a pending temporary
// file, the following of symbolic links to the file written (only where the system would follow
// them), and OutputFile itself.
#include "tools/render-frames/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

#include "common/command_words.h"

namespace frame_export {

namespace {

// The temporary file being written, for the signal handler: an interrupted run removes it too.
char pendingPath[4096];
volatile std::sig_atomic_t pendingActive = 0;

// Removes the temporary file, then ends the process by the same signal under its default action,
// so that whoever started the program sees the signal it would have seen without the handler.
// Every signal is blocked while this runs, so a second one cannot cut the removal short.
extern "C" void RemovePendingAndDie(int sig) {
    if (pendingActive) unlink(pendingPath);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    // Raised while blocked, the signal waits, and is taken as soon as it is unblocked.
    raise(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(2);  // not reached: the signal has ended the process
}

// The directory part of a path, with its trailing slash; empty for a bare name.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Links followed from the given path before giving up, as the system does.
constexpr int MaxLinks = 40;

// Whether the link `path`, of status `link`, may be followed under the system's guard for shared
// directories: a link in a sticky world-writable directory (such as /tmp) is followed only by its
// owner or when the directory's owner owns it too, so that another user's link there cannot lead
// the write to a file of the caller's. Applied whatever the system's own setting, since reading
// the links here passes that guard by.
bool MayFollow(const std::string& path, const struct stat& link) {
    if (link.st_uid == geteuid()) return true;
    const std::string dir = DirectoryOf(path);
    struct stat parent {};
    if (stat(dir.empty() ? "." : dir.c_str(), &parent) != 0) return false;
    const mode_t shared = S_ISVTX | S_IWOTH;
    return (parent.st_mode & shared) != shared || parent.st_uid == link.st_uid;
}

// How following the links from a path ended.
enum class Chain { Ends, Fails, Refused };

// Follows the symbolic links from `given` to the file the chain ends at, each link's text read
// relative to the link's own directory, and puts that file's path in `target`. `exists` tells
// whether it is there, and `info` is its status if so. On failure `cause` is the errno; a link
// that MayFollow refuses stops the chain with its path in `target`.
Chain FollowLinks(const std::string& given, std::string& target, bool& exists, struct stat& info,
                  int& cause) {
    target = given;
    for (int links = 0;; ++links) {
        if (lstat(target.c_str(), &info) != 0) {
            cause = errno;
            exists = false;
            return cause == ENOENT ? Chain::Ends : Chain::Fails;
        }
        exists = true;
        if (!S_ISLNK(info.st_mode)) return Chain::Ends;
        if (!MayFollow(target, info)) return Chain::Refused;
        if (links == MaxLinks) {
            cause = ELOOP;
            return Chain::Fails;
        }
        char text[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), text, sizeof text);
        if (length < 0 || length == static_cast<ssize_t>(sizeof text)) {
            cause = length < 0 ? errno : ENAMETOOLONG;
            return Chain::Fails;
        }
        const std::string link(text, static_cast<std::size_t>(length));
        target = link[0] == '/' ? link : DirectoryOf(target) + link;
    }
}

}  // namespace

void SetUpSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    sigaction(SIGPIPE, &ignore, nullptr);

    std::vector<int> fatal = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,  SIGABRT,
                              SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,  SIGALRM,
                              SIGTERM, SIGXCPU, SIGSYS,  SIGPROF, SIGVTALRM};
#ifdef SIGPOLL
    fatal.push_back(SIGPOLL);
#endif
#ifdef __linux__
    // Linux alone ends the process on these by default.
    fatal.push_back(SIGSTKFLT);
    fatal.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) fatal.push_back(sig);
#endif
    struct sigaction handler {};
    handler.sa_handler = RemovePendingAndDie;
    sigfillset(&handler.sa_mask);
    for (int sig : fatal) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        sigaction(sig, &handler, nullptr);
    }
}

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!tempPath_.empty()) Discard();
}

bool OutputFile::Open(const std::string& given, std::string& error) {
    given_ = given;
    // A device or FIFO is opened by the path as given, the system following the links: a
    // link such as /dev/stdout's may end at one through a name that reading links cannot
    // follow (a pipe's). Its links are still read, for the guard on shared directories, and
    // after the status is taken: a link made there in between is then seen by the guard.
    struct stat end {};
    const bool special =
        stat(given.c_str(), &end) == 0 && !S_ISREG(end.st_mode) && !S_ISDIR(end.st_mode);
    struct stat info {};
    bool exists = false;
    int cause = 0;
    const Chain chain = FollowLinks(given, target_, exists, info, cause);
    if (chain == Chain::Refused) {
        error = "cannot write " + QuoteWord(given.c_str()) + ": not following " +
                QuoteWord(target_.c_str()) +
                ", another user's symbolic link in a sticky world-writable directory";
        return false;
    }
    if (special) {
        target_ = given;
        return OpenDirectly(error);
    }
    if (chain == Chain::Fails) {
        error = Failure(cause);
        return false;
    }
    if (exists && S_ISDIR(info.st_mode)) {
        error = Failure(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) return OpenDirectly(error);
    return CreateTemporary(exists ? info.st_mode & 0777 : 0666, exists, error);
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (writeError_ != 0) return false;
    if (std::fwrite(data, 1, size, file_) == size) return true;
    writeError_ = errno != 0 ? errno : EIO;
    return false;
}

bool OutputFile::Commit(std::string& error) {
    std::FILE* file = file_;
    file_ = nullptr;
    int cause = writeError_;
    if (std::fflush(file) != 0 && cause == 0) cause = errno;
    if (std::ferror(file) && cause == 0) cause = EIO;
    if (std::fclose(file) != 0 && cause == 0) cause = errno;
    if (cause != 0) {
        error = Failure(cause);
        return false;
    }
    if (tempPath_.empty()) return true;  // written directly
    if (std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        error = Failure(errno);
        return false;
    }
    pendingActive = 0;
    tempPath_.clear();
    return true;
}

std::string OutputFile::Failure(int cause) const {
    return "cannot write " + QuoteWord(given_.c_str()) + ": " + std::strerror(cause);
}

bool OutputFile::OpenDirectly(std::string& error) {
    const int fd = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = Failure(errno);
        return false;
    }
    return Attach(fd, error);
}

bool OutputFile::CreateTemporary(mode_t mode, bool keepMode, std::string& error) {
    const std::string dir = DirectoryOf(target_);
    const std::string base = target_.substr(dir.size());
    const long nameMax = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    const std::size_t limit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix =
            ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        std::size_t keep = std::min(base.size(), limit - std::min(limit, suffix.size() + 1));
        while (keep > 0 && keep < base.size() && (base[keep] & 0xC0) == 0x80) --keep;
        const std::string candidate = dir + "." + base.substr(0, keep) + suffix;
        if (candidate.size() >= sizeof pendingPath) break;
        std::memcpy(pendingPath, candidate.c_str(), candidate.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);  // the path before the flag
        pendingActive = 1;
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            pendingActive = 0;
            if (errno == EEXIST) continue;
            error = Failure(errno);
            return false;
        }
        tempPath_ = candidate;
        if (keepMode && fchmod(fd, mode) != 0) {
            error = Failure(errno);
            close(fd);
            return false;
        }
        return Attach(fd, error);
    }
    error = "cannot write " + QuoteWord(given_.c_str()) + ": no usable temporary name beside it";
    return false;
}

bool OutputFile::Attach(int fd, std::string& error) {
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        error = Failure(errno);
        close(fd);
        return false;
    }
    return true;
}

void OutputFile::Discard() {
    pendingActive = 0;
    unlink(tempPath_.c_str());
    tempPath_.clear();
}

}  // namespace frame_export
