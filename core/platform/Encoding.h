// The one place where stored bytes become screen text and back. Stored bytes
// are shown as UTF-8 when they are valid UTF-8 and as Windows-1252 otherwise
// (the five unassigned bytes map to the control characters of the same
// numbers, so no byte is lost). New text becomes UTF-8.
#pragma once
#include <QString>
#include <string>

bool isValidUtf8(const std::string& bytes);
// Keeps a leading byte-order mark as U+FEFF, so it is written back.
QString utf8ToText(const std::string& bytes);
QString cp1252ToText(const std::string& bytes);
// False when a character has no Windows-1252 byte; out is then unspecified.
bool textToCp1252(const QString& text, std::string& out);

QString bytesToScreen(const std::string& bytes);
std::string screenToBytes(const QString& text);
