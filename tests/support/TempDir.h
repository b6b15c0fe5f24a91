// A scratch folder per test, removed afterwards; never the current folder.
#pragma once
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TTempDir {
public:
    TTempDir() { Dir.setAutoRemove(true); }
    // The folder with a trailing "/", as the program's data locations are written.
    std::string Path() const { return Dir.path().toStdString() + "/"; }
    std::string File(const std::string& Name) const { return Path() + Name; }
    // Byte paths throughout, as the program's own files use them.
    void Write(const std::string& Name, const std::string& Bytes) const
    {
        const std::filesystem::path P(File(Name));
        std::error_code Ignored;
        std::filesystem::create_directories(P.parent_path(), Ignored);
        std::ofstream(P, std::ios::binary | std::ios::trunc) << Bytes;
    }
    std::string Read(const std::string& Name) const
    {
        std::ifstream In(File(Name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& Name) const
    {
        std::error_code Ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(File(Name), Ignored));
    }

private:
    QTemporaryDir Dir;
};
