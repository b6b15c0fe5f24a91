// The small window a print job shows while it runs: the line being printed,
// a progress bar and a Cancel button. The job never returns to the event
// loop, so the window repaints itself on each update and a press on Cancel is
// picked out of the pending events by an application-wide filter.
#pragma once
#include "core/print/PrintJob.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class GlyphButton;

class PrintProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintProgressDialog(QWidget* owner);
    ~PrintProgressDialog() override;

    QLabel* m_icon;
    QLabel* m_lineLabel;
    QProgressBar* m_progressBar;
    GlyphButton* m_cancelButton; // "Cancel": only looked at, it has no click action

    void showProgress(int current, int total);
    // Lets pending events through the filter and tells whether a left press
    // on Cancel was among them, now or earlier in the job.
    bool cancelRequestedNow();

    // While watching, every input event of the program is swallowed.
    void startWatching();
    void stopWatching();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool isOnCancel(QObject* receiver, const QPointF& globalPos) const;

    bool m_watching = false;
    bool m_cancelPressed = false;
};

// The job's view of the window: it is made when the job opens it and released
// when the job closes it.
class DialogPrintProgress : public PrintProgress {
public:
    explicit DialogPrintProgress(QWidget* owner) : m_owner(owner) {}
    ~DialogPrintProgress() override;
    DialogPrintProgress(const DialogPrintProgress&) = delete;
    DialogPrintProgress& operator=(const DialogPrintProgress&) = delete;

    void open(int total) override;
    void update(int current, int total) override;
    bool cancelRequested() override;
    void close() override;

    PrintProgressDialog* dialog() const { return m_dialog; }

private:
    QWidget* m_owner;
    QPointer<PrintProgressDialog> m_dialog;
};
