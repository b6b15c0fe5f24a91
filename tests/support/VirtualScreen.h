// An X server of the test's own (Xvfb, which picks a free display and names
// it), so the real program gets keys from xdotool as from a user. When Xvfb
// or xdotool is missing, reason() says so and the test skips.
#pragma once
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class VirtualScreen {
public:
    VirtualScreen()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            m_reason = "Xvfb and xdotool are needed to type into the program (scripts/install-deps.sh --test)";
            return;
        }
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0)
            return;
        // Everything the child needs is made before the fork.
        const std::string exe = xvfb.toStdString(), fd = std::to_string(p[1]);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::fcntl(p[1], F_SETFD, 0);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(exe.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(p[1]);
        std::string number;
        pollfd pfd{p[0], POLLIN, 0};
        char c;
        while (::poll(&pfd, 1, 20000) == 1 && ::read(p[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(p[0]);
        if (number.empty())
            m_reason = "Xvfb did not start";
        else
            m_display = QStringLiteral(":") + QString::fromStdString(number);
    }
    ~VirtualScreen()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool ready() const { return !m_display.isEmpty(); }
    const std::string& reason() const { return m_reason; }
    QString display() const { return m_display; }

    // Runs xdotool with args on this screen; its output, or empty on failure.
    QByteArray xdotool(const QStringList& args, int timeoutMs = 20000) const
    {
        QProcess x;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        x.setProcessEnvironment(env);
        x.start(QStringLiteral("xdotool"), args);
        if (!x.waitForFinished(timeoutMs)) {
            x.kill();
            x.waitForFinished();
            return {};
        }
        return x.exitCode() == 0 ? x.readAllStandardOutput() : QByteArray();
    }

private:
    pid_t m_pid = -1;
    QString m_display;
    std::string m_reason = "Xvfb did not start";
};
