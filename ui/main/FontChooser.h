// The one font dialog of the main window, shared by Text Font, Tree Font and
// the page setup's Pick Font. Its extra Apply button sets the font on the
// control being changed without closing the dialog.
#pragma once
#include <QFont>
#include <QObject>
#include <functional>
#include <optional>

class QFontDialog;
class QLineEdit;
class QWidget;

class FontChooser : public QObject {
    Q_OBJECT
public:
    explicit FontChooser(QWidget* window);

    QFontDialog* dialog() const { return m_dialog; }

    // Opens the dialog on target's font. Apply and OK set the font on target;
    // Cancel undoes nothing, so a font applied with Apply stays.
    void choose(QWidget* target);
    // Opens the dialog on current for a font that is only taken on OK: Apply
    // is hidden meanwhile. Nullopt when the dialog was cancelled.
    std::optional<QFont> pick(const QFont& current);

    // What Apply does; set by each use of the dialog.
    void setApplyHandler(std::function<void(const QFont&)> handler) { m_apply = std::move(handler); }
    bool hasApplyHandler() const { return bool(m_apply); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Puts the sample text back into the dialog's Sample box.
    void fillSample();
    // Gives the Sample box's line the height of a line in its font.
    void makeRoomForSample();

    QFontDialog* m_dialog;
    QLineEdit* m_sample = nullptr;
    std::function<void(const QFont&)> m_apply;
};
