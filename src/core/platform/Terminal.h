#pragma once

// The console services of the command-line companion.

#include <optional>
#include <string>

bool stdinIsTerminal();
bool stderrIsTerminal();

// Reads one line from the terminal on standard input with echo off (a secret); nullopt at the end
// of input.
std::optional<std::string> readSecretLine();
