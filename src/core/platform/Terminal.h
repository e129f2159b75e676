#pragma once

// The console services of the command-line companion.

#include <cstddef>
#include <string>

bool stdinIsTerminal();
bool stderrIsTerminal();

// Reads one line from the terminal on standard input with echo off (a secret) into line, which the
// caller owns and clears after use; false at the end of input. Should SIGINT, SIGTERM or SIGHUP
// arrive meanwhile, the terminal gets its echo back before the signal ends the process as usual.
bool readSecretLine(std::string& line);

// Reads one line of standard input (without its line end) into line, byte by byte from the
// descriptor, so that no buffer keeps a copy of a secret and what follows the line stays unread.
// Bytes beyond maxBytes are read and dropped, so that the caller's reserved line never moves.
// False at the end of input.
bool readInputLine(std::string& line, std::size_t maxBytes = 255);

// Standard input and output carry bytes as they are (setting files written to or read from
// them), also where the C runtime would translate line ends.
void useBinaryStandardStreams();

// Catches SIGINT, SIGTERM and SIGHUP for its lifetime, so that work in progress can be ended in
// order instead of the process being ended in the middle of it. One at a time.
class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // The first signal caught so far; 0 for none.
    int caught() const;
};
