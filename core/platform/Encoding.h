// The one place where stored bytes become screen text and back. Stored bytes
// are shown as UTF-8 when they are valid UTF-8 and as Windows-1252 otherwise
// (the five unassigned bytes map to the control characters of the same
// numbers, so no byte is lost). New text becomes UTF-8.
#pragma once
#include <QString>
#include <initializer_list>
#include <string>

bool isValidUtf8(const std::string& bytes);
// Keeps a leading byte-order mark as U+FEFF, so it is written back.
QString utf8ToText(const std::string& bytes);
QString cp1252ToText(const std::string& bytes);
// False when a character has no Windows-1252 byte; out is then unspecified.
bool textToCp1252(const QString& text, std::string& out);

QString bytesToScreen(const std::string& bytes);
std::string screenToBytes(const QString& text);

// A message for the user: text (already translated, with %1, %2, ... up to
// %9) with the arguments' bytes filled in, as bytes for bytesToScreen. Paths
// keep their bytes; only when the text itself is not ASCII (a translation) is
// an argument that is not UTF-8 converted as bytesToScreen shows it, so the
// whole message stays one encoding.
std::string userMessage(const QString& text, std::initializer_list<std::string> args = {});
