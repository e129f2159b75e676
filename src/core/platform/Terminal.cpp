#include "core/platform/Terminal.h"

#include <iostream>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#ifdef _WIN32
bool stdinIsTerminal() {
    return _isatty(0) != 0;
}
bool stderrIsTerminal() {
    return _isatty(2) != 0;
}
#else
bool stdinIsTerminal() {
    return isatty(0) != 0;
}
bool stderrIsTerminal() {
    return isatty(2) != 0;
}
#endif

namespace {

// Turns the echo of the console off for its lifetime and restores it afterwards.
class EchoOff {
public:
    EchoOff() {
#ifdef _WIN32
        m_handle = GetStdHandle(STD_INPUT_HANDLE);
        m_ok = GetConsoleMode(m_handle, &m_mode) != 0 &&
               SetConsoleMode(m_handle, m_mode & ~DWORD(ENABLE_ECHO_INPUT)) != 0;
#else
        m_ok = tcgetattr(0, &m_saved) == 0;
        if (m_ok) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            m_ok = tcsetattr(0, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~EchoOff() {
        if (!m_ok) {
            return;
        }
#ifdef _WIN32
        SetConsoleMode(m_handle, m_mode);
#else
        tcsetattr(0, TCSAFLUSH, &m_saved);
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    bool m_ok = false;
#ifdef _WIN32
    HANDLE m_handle = nullptr;
    DWORD m_mode = 0;
#else
    termios m_saved{};
#endif
};

} // namespace

std::optional<std::string> readSecretLine() {
    std::string line;
    bool got = false;
    {
        EchoOff quiet;
        got = static_cast<bool>(std::getline(std::cin, line));
    }
    std::cerr << '\n'; // the Enter the user typed was not echoed
    if (!got) {
        return std::nullopt;
    }
    return line;
}
