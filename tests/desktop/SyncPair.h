// Two Syncthing daemons on this machine, standing for two computers that sync
// one folder: each has a home of its own and shares its folder with the other
// over 127.0.0.1 only (no discovery, relays, NAT traversal, usage or crash
// reports, upgrades). Their file-system watchers scan a change about a second
// after it, so a change on one side reaches the other within seconds.
//
//     SyncPair sync({".quillet*"});            // patterns neither side syncs
//     sync.write(0, "Text Files/A.txt", "x");  // before start: only one side's
//     if (!sync.start()) GTEST_SKIP() << sync.problem();
//     ASSERT_TRUE(sync.waitUntilConnected());
//     ASSERT_TRUE(sync.waitUntilSettled()) << sync.status();
//     sync.folder(1);                          // "/tmp/.../": the second side's folder
//
// The daemons are stopped when the object goes.
#pragma once
#include "support/TempDir.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>

class QNetworkAccessManager;

class SyncPair {
public:
    explicit SyncPair(QStringList ignored = {});
    ~SyncPair();
    SyncPair(const SyncPair&) = delete;
    SyncPair& operator=(const SyncPair&) = delete;

    // Makes both devices' keys and configurations and starts both daemons;
    // false (with problem()) when syncthing is not installed or a daemon does
    // not answer.
    bool start();
    QString problem() const { return m_problem; }

    // The shared folder of side 0 or 1, ending in "/".
    std::string folder(int side) const { return m_sides[side].folder.path(); }
    void write(int side, const std::string& name, const std::string& bytes) const
    {
        m_sides[side].folder.write(name, bytes);
    }

    // Waits until each daemon has the other connected.
    bool waitUntilConnected(int timeoutMs = 30000);
    // Waits until, for holdMs in a row, both daemons are idle with nothing to
    // pull, each knows the other has everything, and both folders hold the same
    // files with the same bytes (hidden ones apart: those are Syncthing's own,
    // or ignored). A change is scanned a second or so after it is made, so
    // holdMs is longer than that.
    bool waitUntilSettled(int timeoutMs = 60000, int holdMs = 2500);

    // The files of a side's folder that are not hidden, by path inside it,
    // with their bytes.
    std::map<std::string, std::string> files(int side) const;
    // What the daemons said last, for failure messages.
    QString status();

private:
    struct Side {
        TempDir home;   // keys, configuration, database and log
        TempDir folder; // the shared folder
        QString id;     // the device ID
        int listenPort = 0, guiPort = 0;
        QProcess daemon;
    };
    QJsonObject rest(int side, const QString& pathAndQuery);
    bool writeConfiguration(int side);
    QString logTail(int side) const;

    QStringList m_ignored;
    Side m_sides[2];
    QString m_apiKey, m_problem;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
