// The one place where stored bytes become screen text and back. Stored bytes
// are shown as UTF-8 when they are valid UTF-8 and as Windows-1252 otherwise
// (the five unassigned bytes map to the control characters of the same
// numbers, so no byte is lost). New text becomes UTF-8.
#pragma once
#include <QString>
#include <string>

bool IsValidUtf8(const std::string& Bytes);
// Keeps a leading byte-order mark as U+FEFF, so it is written back.
QString Utf8ToText(const std::string& Bytes);
QString Cp1252ToText(const std::string& Bytes);
// False when a character has no Windows-1252 byte; Out is then unspecified.
bool TextToCp1252(const QString& Text, std::string& Out);

QString BytesToScreen(const std::string& Bytes);
std::string ScreenToBytes(const QString& Text);
