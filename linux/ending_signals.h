// How the Linux saver is told to stop, whatever display it draws on: SIGTERM, SIGINT and SIGHUP,
// with which screen-saver daemons, lockers and idle daemons end their savers, and its clock.
#pragma once

#include <cstdint>

// Takes SIGTERM, SIGINT and SIGHUP as the request to end, even when the program was started with
// them ignored (a script's background job ignores SIGINT). The run then has a short while to end
// cleanly; past it the program exits at once with status 0, so that a display server that no
// longer answers cannot hold it. SIGPIPE is ignored: a lost connection is told by the display
// library.
void SetUpEndingSignals();

// Whether an ending signal has come.
bool EndSignalled();

// Waits until the file descriptor can be read, an ending signal comes or `timeout` microseconds
// pass (no limit when negative); a negative descriptor waits for the time or a signal alone. A
// signal that came before the wait ends it at once. True when the descriptor can be read (or has
// failed).
bool WaitForReading(int fd, std::int64_t timeout);

// Microseconds of the monotonic clock.
std::uint64_t NowMicros();

// The millisecond tick count, since boot and wrapping at 2^32 as the Windows one does.
std::uint32_t TickCount(std::uint64_t micros);
