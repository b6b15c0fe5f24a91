// The desktop's opener of web addresses, and starting a program without a shell.
#pragma once
#include <optional>
#include <string>

// The full path of the program that opens web pages and other addresses: on
// Linux the desktop's own opener, xdg-open, as found on PATH. Only the bare
// path, no arguments; nullopt when it is not installed.
std::optional<std::string> htmlOpenCommand();

// Starts program with argument as its only argument, detached and without a
// shell, so nothing in argument is ever interpreted. False when it could not
// be started.
bool startDetached(const std::string& program, const std::string& argument);
