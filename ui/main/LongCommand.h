// A command that works for long without returning to the event loop (a
// Delete of tens of thousands of notes) keeps the window served: it is
// painted again when uncovered and answers the window system, but nothing
// else happens meanwhile. The user's input is swallowed; a close from outside
// (a close box, Alt+F4) is done once the command is over. The autosave, the
// held note's outside-change check and the merges of other programs' changes
// wait until the command is over, and so does a termination signal: the
// command asks terminationRequested() between its steps and stops, and the
// program then ends the ordinary way.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <vector>

class NoteSession;

class LongCommand : public QObject {
public:
    explicit LongCommand(NoteSession* session);
    ~LongCommand() override;
    LongCommand(const LongCommand&) = delete;
    LongCommand& operator=(const LongCommand&) = delete;

    // Handles the pending events when the last time is servedEveryMs ago;
    // cheap enough to call between any two steps.
    void serve();
    // How often the events are handled; the tests make it every call.
    static inline int servedEveryMs = 50;

    // While the command asks the user something in a box, input, closes and
    // termination signals are handled as at any other time (nobody may be
    // there to answer at a logout).
    class Asking {
    public:
        explicit Asking(LongCommand& command) : m_command(command) { m_command.stopWatching(); }
        ~Asking() { m_command.startWatching(); }
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        LongCommand& m_command;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void startWatching();
    void stopWatching();

    NoteSession* m_session;
    QElapsedTimer m_sinceServed;
    std::vector<QPointer<QObject>> m_closesAsked; // windows closed from outside meanwhile
};
