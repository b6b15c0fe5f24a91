// The Date Format dialog: the date and time patterns, what Insert Date puts
// into the note, and a sample of the result at the moment of the last change.
// The caller fills the controls and reads them back after an OK.
#pragma once
#include "ui/main/NDateTime.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QRadioButton;
class TBtn;

class TFDateTimeFormat : public QDialog {
    Q_OBJECT
public:
    // Formats and Clock are what the sample is written with; HelpPath is the
    // help file Btn3 opens.
    TFDateTimeFormat(QWidget* Owner, const TFormatSettings& Formats, std::function<TMoment()> Clock,
                     std::string HelpPath);

    // The window the dialog centres over as it opens; not owned.
    QWidget* HostForm = nullptr;

    QLabel* Label1;
    QLineEdit* Edit1;  // the date pattern
    QLabel* Label2;
    QLineEdit* Edit2;  // the time pattern
    QLabel* Label3;
    QLineEdit* Edit3;  // the sample
    QRadioButton* RadioButton1; // "Insert date."
    QRadioButton* RadioButton2; // "Insert time."
    QRadioButton* RadioButton3; // "Insert both."
    TBtn* Btn1; // "OK"
    TBtn* Btn2; // "Cancel"
    TBtn* Btn3; // "Help"

    // Writes the sample for the patterns as typed, blanks at their ends included.
    void EditChange();
    void Btn3Click();

public slots:
    // The close box answers "Cancel".
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* E) override;
    // Places the dialog once its frame is known.
    void showEvent(QShowEvent* E) override;

private:
    TFormatSettings FFormats;
    std::function<TMoment()> FClock;
    std::string FHelpPath;
};
