#include "ui/dialogs/HelpWindow.h"

#include "ui/WindowHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("Quillet - Help"));
    // A help window left open must not keep the program alive after the main window.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("Browser"));
    // Links to web pages go to the user's browser; links inside the file stay here.
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(560, 480);
}

void HelpWindow::showTopic(const std::string& helpPath, int context)
{
    const QString file = QFile::decodeName(QByteArray::fromStdString(helpPath));
    if (!QFileInfo(file).isFile()) {
        // Forget the last source, so the file is read again once it is back.
        m_browser->setSource(QUrl());
        m_browser->setHtml(QStringLiteral("<h3>%1</h3><p>%2</p>")
                               .arg(tr("The help file was not found").toHtmlEscaped(), file.toHtmlEscaped()));
    } else {
        QUrl topic = QUrl::fromLocalFile(file);
        topic.setFragment(QString::number(context));
        // The file's name does not say it is HTML, so say it here.
        m_browser->setSource(topic, QTextDocument::HtmlResource);
    }
    if (!m_placed) {
        m_placed = true;
        if (parentWidget())
            centreOverOwner(this, parentWidget());
        keepOnDesktop(this);
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void showHelp(QWidget* owner, const std::string& helpPath, int context)
{
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow(owner);
        if (!owner)
            window->setAttribute(Qt::WA_DeleteOnClose); // nobody else would free it
    }
    window->showTopic(helpPath, context);
}
