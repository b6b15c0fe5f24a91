// Page setup: the print font and the four page margins, shown in inches,
// centimetres or printer pixels. The options change only on OK; margins are
// always kept in printer pixels of the current printer.
#pragma once
#include "print/NPrint.h"
#include "storage/NOptions.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TBtn;
class TFMain;

class TFPageSetup : public QDialog {
    Q_OBJECT
public:
    // Main lends its font dialog to "Pick Font...".
    explicit TFPageSetup(TFMain* Main);

    QGroupBox* GroupBox1;
    QPlainTextEdit* Memo1;
    TBtn* Btn1; // "Pick Font..."
    QGroupBox* GroupBox4;
    QLabel* Label4;
    QLineEdit* Edit3; // left
    QLabel* Label6;
    QLineEdit* Edit5; // right
    QLabel* Label5;
    QLineEdit* Edit4; // top
    QLabel* Label7;
    QLineEdit* Edit6; // bottom
    QLabel* Label3;
    QComboBox* ComboBox1;
    TBtn* Btn11; // "OK"
    TBtn* Btn10; // "Cancel"
    TBtn* Btn9;  // "Help"

    // Fills the dialog from Opt. The printer is opened for its metrics unless
    // Metrics are given.
    void LoadPageSetup(const TOptPrn& Opt, std::optional<TPrinterMetrics> Metrics = std::nullopt);
    // Writes font, unit and margins into Opt, margin by margin. A margin that
    // cannot be read stops it with the error box; what was set before stays.
    // False then.
    bool StorePageSetup(TOptPrn& Opt);

    void ComboBox1Change();
    void Btn1Click();

    const TPrinterMetrics& Metrics() const { return FMetrics; }

private:
    void ShowFontDescription(const QString& Face, int Size);

    TFMain* FMain;
    TPrinterMetrics FMetrics;
    int32_t DialogMargins[4] = {0, 0, 0, 0}; // left, top, right, bottom
};
