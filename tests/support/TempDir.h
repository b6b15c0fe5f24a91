// A scratch folder per test, removed afterwards; never the current folder.
#pragma once
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

class TTempDir {
public:
    TTempDir() { Dir.setAutoRemove(true); }
    // The folder with a trailing "/", as the program's data locations are written.
    std::string Path() const { return Dir.path().toStdString() + "/"; }
    std::string File(const std::string& Name) const { return Path() + Name; }
    void Write(const std::string& Name, const std::string& Bytes) const
    {
        QFile F(QString::fromStdString(File(Name)));
        QDir().mkpath(QFileInfo(F).absolutePath());
        F.open(QIODevice::WriteOnly | QIODevice::Truncate);
        F.write(Bytes.data(), qint64(Bytes.size()));
    }
    std::string Read(const std::string& Name) const
    {
        QFile F(QString::fromStdString(File(Name)));
        if (!F.open(QIODevice::ReadOnly))
            return {};
        QByteArray B = F.readAll();
        return std::string(B.constData(), size_t(B.size()));
    }
    bool Exists(const std::string& Name) const { return QFileInfo::exists(QString::fromStdString(File(Name))); }

private:
    QTemporaryDir Dir;
};
