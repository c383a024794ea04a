// The safe write of render-frames' output: the signal handler that removes a pending temporary
// file, the walk of the output path that follows its symbolic links, folders' included (only
// where the system would follow them), and OutputFile itself.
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

// The names of `path`, pushed onto `pending` so that the first is at its back, the next taken;
// empty names and "." are left out.
void PushNames(const std::string& path, std::vector<std::string>& pending) {
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".") names.push_back(std::move(name));
        start = end + 1;
    }
    pending.insert(pending.end(), names.rbegin(), names.rend());
}

// A path from the names walked, and one more when `name` is not empty.
std::string Joined(bool absolute, const std::vector<std::string>& walked, const std::string& name) {
    std::string path = absolute ? "/" : "";
    for (const std::string& part : walked) path += part + "/";
    if (!name.empty()) return path + name;
    if (path.size() > 1) path.pop_back();
    return path.empty() ? "." : path;
}

// Walks `given` name by name, as the system resolves a path, and follows every symbolic link met
// on the way, folders' included, each link's text read relative to the link's own directory; puts
// the path of the file the walk ends at, with no link left in it, in `target`. `exists` tells
// whether that file is there, and `info` is its status if so. A link that MayFollow refuses stops
// the walk with its path in `target`, wherever in the path it stands: another user's link to a
// folder leads the write astray as surely as one to the file. On failure `cause` is the errno.
Chain FollowLinks(const std::string& given, std::string& target, bool& exists, struct stat& info,
                  int& cause) {
    bool absolute = !given.empty() && given[0] == '/';
    std::vector<std::string> walked;   // folders, none of them a link, or ".." above the start
    std::vector<std::string> pending;  // names still to walk, the next one last
    PushNames(given, pending);
    exists = false;
    for (int links = 0; !pending.empty();) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == "..") {
            // Every folder walked is a real one, so its parent is the one above it in the path.
            if (!walked.empty() && walked.back() != "..") {
                walked.pop_back();
            } else if (!absolute) {
                walked.push_back(name);
            }
            continue;
        }
        target = Joined(absolute, walked, name);
        if (lstat(target.c_str(), &info) != 0) {
            cause = errno;
            return cause == ENOENT && pending.empty() ? Chain::Ends : Chain::Fails;
        }
        if (S_ISLNK(info.st_mode)) {
            if (!MayFollow(target, info)) return Chain::Refused;
            if (++links > MaxLinks) {
                cause = ELOOP;
                return Chain::Fails;
            }
            char text[PATH_MAX];
            const ssize_t length = readlink(target.c_str(), text, sizeof text);
            if (length < 0 || length == static_cast<ssize_t>(sizeof text)) {
                cause = length < 0 ? errno : ENAMETOOLONG;
                return Chain::Fails;
            }
            if (length > 0 && text[0] == '/') {
                absolute = true;
                walked.clear();
            }
            PushNames(std::string(text, static_cast<std::size_t>(length)), pending);
            continue;
        }
        if (!pending.empty() && !S_ISDIR(info.st_mode)) {
            cause = ENOTDIR;
            return Chain::Fails;
        }
        walked.push_back(name);
    }
    // What the walk ended at, taken again: the last name may have been "..".
    target = Joined(absolute, walked, "");
    if (lstat(target.c_str(), &info) != 0) {
        cause = errno;
        return Chain::Fails;
    }
    exists = true;
    return Chain::Ends;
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
