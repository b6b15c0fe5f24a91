// The Date Format dialog: the date and time patterns, what Insert Date puts
// into the note, and a sample of the result at the moment of the last change.
// The caller fills the controls and reads them back after an OK.
#pragma once
#include "core/datetime/DateStamp.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QRadioButton;
class GlyphButton;

class DateFormatDialog : public QDialog {
    Q_OBJECT
public:
    // formats and clock are what the sample is written with; helpPath is the
    // help file m_helpButton opens.
    DateFormatDialog(QWidget* owner, const FormatSettings& formats, std::function<Moment()> Clock,
                     std::string helpPath);

    // The window the dialog centres over as it opens; not owned.
    QWidget* m_host = nullptr;

    QLabel* m_dateLabel;
    QLineEdit* m_dateEdit;  // the date pattern
    QLabel* m_timeLabel;
    QLineEdit* m_timeEdit;  // the time pattern
    QLabel* m_sampleLabel;
    QLineEdit* m_sampleEdit;  // the sample
    QRadioButton* m_insertDateRadio; // "Insert date."
    QRadioButton* m_insertTimeRadio; // "Insert time."
    QRadioButton* m_insertBothRadio; // "Insert both."
    GlyphButton* m_okButton; // "OK"
    GlyphButton* m_cancelButton; // "Cancel"
    GlyphButton* m_helpButton; // "Help"

    // Writes the sample for the patterns as typed, blanks at their ends included.
    void updateSample();
    void openHelp();

public slots:
    // The close box answers "Cancel".
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Places the dialog once its frame is known.
    void showEvent(QShowEvent* e) override;

private:
    FormatSettings m_formats;
    std::function<Moment()> m_clock;
    std::string m_helpPath;
};
