#include "ui/dialogs/WHelp.h"

#include "ui/WCommon.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TFHelp::TFHelp(QWidget* Owner) : QWidget(Owner, Qt::Window)
{
    setObjectName(QStringLiteral("FHelp"));
    setWindowTitle(QStringLiteral("Quillet - Help"));
    // A help window left open must not keep the program alive after the main window.
    setAttribute(Qt::WA_QuitOnClose, false);
    FBrowser = new QTextBrowser(this);
    FBrowser->setObjectName(QStringLiteral("Browser"));
    // Links to web pages go to the user's browser; links inside the file stay here.
    FBrowser->setOpenExternalLinks(true);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(FBrowser);
    resize(560, 480);
}

void TFHelp::ShowTopic(const std::string& HelpPath, int Context)
{
    const QString File = QFile::decodeName(QByteArray::fromStdString(HelpPath));
    if (!QFileInfo(File).isFile()) {
        // Forget the last source, so the file is read again once it is back.
        FBrowser->setSource(QUrl());
        FBrowser->setHtml(QStringLiteral("<h3>The help file was not found</h3><p>%1</p>")
                              .arg(File.toHtmlEscaped()));
    } else {
        QUrl Topic = QUrl::fromLocalFile(File);
        Topic.setFragment(QString::number(Context));
        // The file's name does not say it is HTML, so say it here.
        FBrowser->setSource(Topic, QTextDocument::HtmlResource);
    }
    if (!FPlaced) {
        FPlaced = true;
        if (parentWidget())
            CentreOverOwner(this, parentWidget());
        KeepOnDesktop(this);
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void ShowHelp(QWidget* Owner, const std::string& HelpPath, int Context)
{
    static QPointer<TFHelp> Window;
    if (!Window) {
        Window = new TFHelp(Owner);
        if (!Owner)
            Window->setAttribute(Qt::WA_DeleteOnClose); // nobody else would free it
    }
    Window->ShowTopic(HelpPath, Context);
}
