// Page setup: the print font and the four page margins, shown in inches,
// centimetres or printer pixels. The options change only on OK; margins are
// always kept in printer pixels of the current printer.
#pragma once
#include "core/print/PrintJob.h"
#include "core/storage/OptionsFile.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class GlyphButton;
class FontChooser;

class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    // fonts serves "Pick Font...".
    PageSetupDialog(QWidget* owner, FontChooser* fonts);

    QGroupBox* m_fontGroup;
    QPlainTextEdit* m_fontDescription;
    GlyphButton* m_pickFontButton; // "Pick Font..."
    QGroupBox* m_marginsGroup;
    QLabel* m_leftLabel;
    QLineEdit* m_leftEdit; // left
    QLabel* m_rightLabel;
    QLineEdit* m_rightEdit; // right
    QLabel* m_topLabel;
    QLineEdit* m_topEdit; // top
    QLabel* m_bottomLabel;
    QLineEdit* m_bottomEdit; // bottom
    QLabel* m_unitsLabel;
    QComboBox* m_unitsBox;
    GlyphButton* m_okButton; // "OK"
    GlyphButton* m_cancelButton; // "Cancel"
    GlyphButton* m_helpButton;  // "Help"

    // Fills the dialog from opt. The printer is opened for its metrics unless
    // metrics are given. Without a printer the margins are shown on the
    // default page (defaultPageMetrics), and a margin whose text is left as
    // shown keeps its stored value on OK: nothing the user did not type
    // changes then.
    void loadPageSetup(const PrintOptions& opt, std::optional<PrinterMetrics> metrics = std::nullopt,
                       bool withoutPrinter = false);
    // Writes font, unit and margins into opt, margin by margin. A margin that
    // cannot be read stops it with the error box; what was set before stays.
    // False then.
    bool storePageSetup(PrintOptions& opt);

    void showMarginsInUnit();
    void pickFont();

    const PrinterMetrics& metrics() const { return m_metrics; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showFontDescription(const QString& face, int size);

    FontChooser* m_fonts;
    PrinterMetrics m_metrics;
    int32_t m_margins[4] = {0, 0, 0, 0}; // left, top, right, bottom
    bool m_withoutPrinter = false;
    int32_t m_storedMargins[4] = {0, 0, 0, 0}; // as opt held them
    QString m_shownTexts[4];                   // as last shown, in the same order
};
