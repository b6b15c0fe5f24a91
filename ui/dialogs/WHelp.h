// The help window: Quillet's help file is HTML with one anchor per topic,
// named by the topic's context number. One window serves the whole program;
// every request reuses it and jumps to the topic asked for.
#pragma once
#include <QWidget>
#include <string>

class QTextBrowser;

class TFHelp : public QWidget {
    Q_OBJECT
public:
    explicit TFHelp(QWidget* Owner);

    // Shows the file HelpPath at the topic Context; a missing file is
    // reported in the window itself.
    void ShowTopic(const std::string& HelpPath, int Context);

    QTextBrowser* Browser() const { return FBrowser; }

private:
    QTextBrowser* FBrowser;
    bool FPlaced = false;
};

// Opens the help window (made on first use, owned by Owner) at topic Context
// of the help file HelpPath and brings it to the front.
void ShowHelp(QWidget* Owner, const std::string& HelpPath, int Context);
