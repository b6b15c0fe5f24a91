// The small window a print job shows while it runs: the line being printed,
// a progress bar and a Cancel button. The job never returns to the event
// loop, so the window repaints itself on each update and a press on Cancel is
// picked out of the pending events by an application-wide filter.
#pragma once
#include "print/NPrint.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class TBtn;

class TFPrinting : public QDialog {
    Q_OBJECT
public:
    explicit TFPrinting(QWidget* Owner);
    ~TFPrinting() override;

    QLabel* Image1;
    QLabel* Label1;
    QProgressBar* ProgressBar1;
    TBtn* Btn1; // "Cancel": only looked at, it has no click action

    void UpdatePrintProgress(int Current, int Total);
    // Lets pending events through the filter and tells whether a left press
    // on Cancel was among them, now or earlier in the job.
    bool PrintCancelRequested();

    // While watching, every input event of the program is swallowed.
    void StartWatching();
    void StopWatching();

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    bool IsOnCancel(QObject* Receiver, const QPointF& GlobalPos) const;

    bool FWatching = false;
    bool FCancelPressed = false;
};

// The job's view of the window: it is made when the job opens it and released
// when the job closes it.
class TPrintingProgress : public TPrintProgress {
public:
    explicit TPrintingProgress(QWidget* Owner) : FOwner(Owner) {}
    ~TPrintingProgress() override;
    TPrintingProgress(const TPrintingProgress&) = delete;
    TPrintingProgress& operator=(const TPrintingProgress&) = delete;

    void Open(int Total) override;
    void Update(int Current, int Total) override;
    bool CancelRequested() override;
    void Close() override;

    TFPrinting* Dialog() const { return FDialog; }

private:
    QWidget* FOwner;
    QPointer<TFPrinting> FDialog;
};
