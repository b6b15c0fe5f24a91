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

// The bytes of the file at a full path ("" when it cannot be read).
inline std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TempDir {
public:
    TempDir() { dir.setAutoRemove(true); }
    // The folder with a trailing "/", as the program's data locations are written.
    std::string path() const { return dir.path().toStdString() + "/"; }
    std::string file(const std::string& name) const { return path() + name; }
    // Byte paths throughout, as the program's own files use them.
    void write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path p(file(name));
        std::error_code ignored;
        std::filesystem::create_directories(p.parent_path(), ignored);
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read(const std::string& name) const { return readFileBytes(file(name)); }
    bool exists(const std::string& name) const
    {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(file(name), ignored));
    }

private:
    QTemporaryDir dir;
};
