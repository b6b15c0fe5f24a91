// The help window: Quillet's help file is HTML with one anchor per topic,
// named by the topic's context number. One window serves the whole program;
// every request reuses it and jumps to the topic asked for.
#pragma once
#include <QWidget>
#include <string>

class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* owner);

    // Shows the file helpPath at the topic context; a missing file is
    // reported in the window itself.
    void showTopic(const std::string& helpPath, int context);

    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
    bool m_placed = false;
};

// Opens the help window (made on first use, owned by owner) at topic context
// of the help file helpPath and brings it to the front.
void showHelp(QWidget* owner, const std::string& helpPath, int context);
