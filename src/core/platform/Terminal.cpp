#include "core/platform/Terminal.h"

#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <termios.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
bool stdinIsTerminal() {
    return _isatty(0) != 0;
}
bool stderrIsTerminal() {
    return _isatty(2) != 0;
}
void useBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}
#else
bool stdinIsTerminal() {
    return isatty(0) != 0;
}
bool stderrIsTerminal() {
    return isatty(2) != 0;
}
void useBinaryStandardStreams() {}
#endif

namespace {

#ifdef Q_OS_WIN
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGBREAK};
#else
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
#endif
constexpr int kInterruptCount = int(std::size(kInterrupts));

// The console as it was before the echo went off: a signal handler puts it back.
#ifdef Q_OS_WIN
HANDLE g_console = nullptr;
DWORD g_consoleMode = 0;

BOOL WINAPI restoreConsole(DWORD) {
    SetConsoleMode(g_console, g_consoleMode);
    return FALSE; // the default handler then ends the process
}
#else
termios g_terminal{};

// Only async-signal-safe calls: the terminal back, the line the user's Enter did not get, then
// the signal once more with its default action (SA_RESETHAND), which ends the process as usual.
extern "C" void restoreTerminalAndEnd(int signal) {
    tcsetattr(0, TCSAFLUSH, &g_terminal);
    const ssize_t ignored = write(2, "\n", 1);
    (void)ignored;
    raise(signal);
}

// A signal the process was started to ignore (SIGHUP under nohup) stays ignored.
void catchUnlessIgnored(const struct sigaction& action,
                        struct sigaction (&previous)[kInterruptCount]) {
    for (int i = 0; i < kInterruptCount; ++i) {
        sigaction(kInterrupts[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN) {
            sigaction(kInterrupts[i], &action, nullptr);
        }
    }
}
#endif

// Turns the echo of the console off for its lifetime and restores it afterwards, also when the
// process is ended by a signal meanwhile.
class EchoOff {
public:
    EchoOff() {
#ifdef Q_OS_WIN
        g_console = GetStdHandle(STD_INPUT_HANDLE);
        m_ok = GetConsoleMode(g_console, &g_consoleMode) != 0;
        if (m_ok) {
            SetConsoleCtrlHandler(restoreConsole, TRUE);
            m_ok = SetConsoleMode(g_console, g_consoleMode & ~DWORD(ENABLE_ECHO_INPUT)) != 0;
        }
#else
        m_ok = tcgetattr(0, &g_terminal) == 0;
        if (!m_ok) {
            return;
        }
        struct sigaction restore {};
        restore.sa_handler = restoreTerminalAndEnd;
        sigemptyset(&restore.sa_mask);
        restore.sa_flags = SA_RESETHAND | SA_NODEFER;
        catchUnlessIgnored(restore, m_previous);
        termios quiet = g_terminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        m_ok = tcsetattr(0, TCSAFLUSH, &quiet) == 0;
#endif
    }
    ~EchoOff() {
#ifdef Q_OS_WIN
        if (m_ok) {
            SetConsoleMode(g_console, g_consoleMode);
        }
        SetConsoleCtrlHandler(restoreConsole, FALSE);
#else
        if (m_ok) {
            tcsetattr(0, TCSAFLUSH, &g_terminal);
        }
        for (int i = 0; i < kInterruptCount; ++i) {
            sigaction(kInterrupts[i], &m_previous[i], nullptr);
        }
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    bool m_ok = false;
#ifndef Q_OS_WIN
    struct sigaction m_previous[kInterruptCount] {};
#endif
};

volatile std::sig_atomic_t g_caught = 0;

extern "C" void noteInterrupt(int signal) {
    if (g_caught == 0) {
        g_caught = signal;
    }
}

#ifdef Q_OS_WIN
using Handler = void (*)(int);
Handler g_previousHandlers[kInterruptCount] = {};
#else
struct sigaction g_previousActions[kInterruptCount] {};
#endif

} // namespace

bool readInputLine(std::string& line, std::size_t maxBytes) {
    // Straight from the descriptor, byte by byte: no stream buffer ever holds the line, and what
    // follows it stays unread.
    bool got = false;
    for (;;) {
        char c = 0;
#ifdef Q_OS_WIN
        const int n = _read(0, &c, 1);
#else
        const ssize_t n = read(0, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
#endif
        if (n <= 0) {
            break;
        }
        got = true;
        if (c == '\n') {
            break;
        }
        if (line.size() < maxBytes) {
            line.push_back(c);
        }
        c = 0;
    }
    return got;
}

bool readSecretLine(std::string& line) {
    bool got = false;
    {
        EchoOff quiet;
#ifdef Q_OS_WIN
        got = static_cast<bool>(std::getline(std::cin, line));
#else
        got = readInputLine(line);
#endif
    }
    std::cerr << '\n'; // the Enter the user typed was not echoed
    return got;
}

InterruptWatch::InterruptWatch() {
    g_caught = 0;
#ifdef Q_OS_WIN
    for (int i = 0; i < kInterruptCount; ++i) {
        g_previousHandlers[i] = std::signal(kInterrupts[i], noteInterrupt);
    }
#else
    struct sigaction note {};
    note.sa_handler = noteInterrupt;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;
    catchUnlessIgnored(note, g_previousActions);
#endif
}

InterruptWatch::~InterruptWatch() {
    for (int i = 0; i < kInterruptCount; ++i) {
#ifdef Q_OS_WIN
        std::signal(kInterrupts[i], g_previousHandlers[i]);
#else
        sigaction(kInterrupts[i], &g_previousActions[i], nullptr);
#endif
    }
}

int InterruptWatch::caught() const {
    return g_caught;
}
