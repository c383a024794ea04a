// The safe write of render-frames' output: a file replaced only once it is complete, and the
// signal handling that removes its temporary file when a signal ends the run.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace frame_export {

// Sets the signal actions of a run, once, before any OutputFile is opened. A file-size limit
// makes writes fail with EFBIG, and a pipe or FIFO whose reader has gone with EPIPE, instead of
// killing the process, so that each is reported like any other failed write. Every other
// catchable signal whose default action ends the process, faults included, gets the handler that
// removes the temporary file first; one ignored from the start (as under nohup) stays ignored.
// SIGKILL cannot be caught, and leaves the temporary file.
void SetUpSignals();

// Where the output goes, settled before anything is rendered so that a target that cannot be
// written costs no rendering. A symbolic link is written through, and stays a link, unless it is
// another user's in a sticky world-writable directory that user does not own: such a link is
// refused, as the system refuses to follow it (fs.protected_symlinks), whatever the system's
// own setting, and wherever it stands in the path, a folder's link as much as the file's. A regular file, or a name not yet taken, is written through a hidden temporary
// file beside it, renamed over it only when complete (destruction without a commit removes it);
// the replacement keeps the old file's permission bits, a new file gets 0666 less the umask.
// Anything else that exists, such as a device or a FIFO, cannot be replaced by renaming and is
// written directly.
class OutputFile {
  public:
    OutputFile() = default;
    // Closes the file if still open and removes the temporary file if not committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Settles where `given` leads and opens the file written there. On failure returns false with
    // a one-line message naming `given` in `error`; nothing is left once the object is destroyed.
    bool Open(const std::string& given, std::string& error);

    // Writes to the file, keeping the system's reason for the first write that fails; once one
    // has failed, no more are tried.
    bool Write(const void* data, std::size_t size);

    // Whether a Write failed, and the one-line message naming the path and the system's reason.
    bool WriteFailed() const { return writeError_ != 0; }
    std::string WriteError() const { return Failure(writeError_); }

    // Once after a successful Open: flushes and closes the file and, if it is a temporary one,
    // renames it over the target. On failure (an earlier failed Write included) returns false
    // with a one-line message in `error`; a temporary file is then not renamed, and goes when the
    // object is destroyed.
    bool Commit(std::string& error);

  private:
    // A message naming the path as the user gave it.
    std::string Failure(int cause) const;

    // Opens the target itself, for a device or FIFO.
    bool OpenDirectly(std::string& error);

    // Creates and opens a temporary file beside the target with the permission bits `mode`, less
    // the umask. The temporary name is ".NAME.tmpPID-N", NAME cut short where the whole would be
    // longer than the directory takes (not inside a UTF-8 character), so that a target whose name
    // is near the limit still gets one. `keepMode`: set exactly `mode`, whatever the umask.
    bool CreateTemporary(mode_t mode, bool keepMode, std::string& error);

    // Makes the open descriptor `fd` the file written; closes it on failure.
    bool Attach(int fd, std::string& error);

    // Removes the temporary file, out of the signal handler's reach first.
    void Discard();

    std::string given_;     // as the user gave it, for messages
    std::string target_;    // the file written, links followed
    std::string tempPath_;  // empty when writing directly or once committed
    std::FILE* file_ = nullptr;
    int writeError_ = 0;
};

}  // namespace frame_export
