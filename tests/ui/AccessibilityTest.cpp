// What assistive technology is told, read through Qt's accessibility
// interfaces on the offscreen platform: every control a user can reach has a
// name, the dialogs' push buttons are push buttons with their default and
// disabled states and can be pressed, the tree tells each note's level and
// hides its header, and the end of a search is announced.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/storage/DataLocations.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/DateFormatDialog.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/dialogs/PageSetupDialog.h"
#include "ui/dialogs/QuestionBox.h"
#include "ui/main/MainWindow.h"
#include "ui/Accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']'; }

namespace {

// Records the notices the program shows for a screen reader to say: a
// notification appearing (Qt tells assistive technology of every widget shown).
class Announcements : public QObject {
public:
    Announcements() { qApp->installEventFilter(this); }
    ~Announcements() override { qApp->removeEventFilter(this); }
    QStringList heard() const { return m_heard; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType()) {
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(watched);
            if (i && i->role() == QAccessible::Notification)
                m_heard << i->text(QAccessible::Name);
        }
        return false;
    }

private:
    QStringList m_heard;
};

// Every control of window a user can reach (it takes the focus or acts when
// pressed) and that is shown, with its role, as assistive technology reads it;
// the ones without a name are listed in unnamed.
void reachable(QAccessibleInterface* i, QStringList& unnamed, QStringList& seen)
{
    if (!i || !i->isValid())
        return;
    const QAccessible::State s = i->state();
    if (s.invisible)
        return;
    const bool acts = i->actionInterface() && !i->actionInterface()->actionNames().isEmpty();
    if ((s.focusable || acts) && i->role() != QAccessible::Window && i->role() != QAccessible::Dialog) {
        const QString name = i->text(QAccessible::Name);
        seen << name;
        // An editable combo box is named by the line typed into; its list
        // by its items.
        const bool namedByParts = i->role() == QAccessible::List && i->parent() && i->parent()->role() == QAccessible::ComboBox;
        if (name.isEmpty() && !namedByParts)
            unnamed << QStringLiteral("%1 (role %2)").arg(i->object() ? i->object()->objectName() : QString()).arg(int(i->role()));
    }
    for (int k = 0; k < i->childCount(); ++k)
        reachable(i->child(k), unnamed, seen);
}

class Accessibility : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    void SetUp() override
    {
        writeTreeFile(l.treePath,
                      {{0, "A", "A.txt"}, {1, "A1", "A1.txt"}, {2, "A11", "A11.txt"}, {0, "B", "B.txt"}, {1, "B1", "B1.txt"}});
        dir.write("Text Files/A.txt", "alpha\r\n");
        w = std::make_unique<MainWindow>(l, options, QStringList());
        w->m_findDialog = new FindDialog(w.get());
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { w.reset(); }
};

TEST_F(Accessibility, EveryControlAUserCanReachHasAName)
{
    DateFormatDialog date(w.get(), FormatSettings(), [] { return Moment{}; }, l.helpPath);
    PageSetupDialog page(w.get(), nullptr);
    AboutBox about(w.get(), "file:///tmp/");
    QuestionBox question(w.get());
    question.m_question->setText(QStringLiteral("Delete file \"A\"?"));
    for (QWidget* window : std::initializer_list<QWidget*>{w.get(), w->m_findDialog, &date, &page, &about, &question}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        QCoreApplication::processEvents();
        QStringList unnamed, seen;
        reachable(QAccessible::queryAccessibleInterface(window), unnamed, seen);
        EXPECT_FALSE(seen.isEmpty());
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
        window->hide();
    }
}

TEST_F(Accessibility, TheDialogsPushButtonsArePushButtonsWithTheirStates)
{
    QWidget owner;
    const struct {
        const char* caption;
        bool isDefault;
        bool enabled;
        const char* name;
        const char* key;
    } cases[] = {
        {"&Yes", true, true, "Yes", "Alt+Y"},
        {"No", false, true, "No", ""},
        {"Find Next", false, false, "Find Next", ""},
        {"Save && Close", false, true, "Save & Close", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        auto* b = new GlyphButton(&owner);
        b->setText(QString::fromLatin1(c.caption));
        b->setDefaultButton(c.isDefault);
        b->setEnabled(c.enabled);
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(b);
        ASSERT_TRUE(i);
        EXPECT_EQ(i->role(), QAccessible::Button);
        EXPECT_EQ(i->text(QAccessible::Name), QString::fromLatin1(c.name));
        EXPECT_EQ(i->text(QAccessible::Accelerator), QString::fromLatin1(c.key));
        EXPECT_EQ(bool(i->state().defaultButton), c.isDefault);
        EXPECT_EQ(bool(i->state().disabled), !c.enabled);
        ASSERT_TRUE(i->actionInterface());
        QSignalSpy clicked(b, &QPushButton::clicked);
        i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicked.wait(1000), c.enabled);
    }
}

// Pressed by a screen reader, Yes ends the question as a click does.
TEST_F(Accessibility, PressingYesThroughTheInterfaceAnswersTheQuestion)
{
    QuestionBox box(w.get());
    box.m_question->setText(QStringLiteral("Delete file \"A\"?"));
    onNextModal([](QWidget* m) {
        QAccessibleInterface* yes = QAccessible::queryAccessibleInterface(m->findChild<GlyphButton*>(QStringLiteral("yesButton")));
        yes->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    });
    EXPECT_EQ(box.exec(), 1);
}

TEST_F(Accessibility, TheTreeTellsEachNotesLevelAndHidesItsHeader)
{
    w->m_tree->topLevelItem(0)->setExpanded(true);
    w->m_tree->topLevelItem(0)->child(0)->setExpanded(true);
    QCoreApplication::processEvents();
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(w->m_tree);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    EXPECT_EQ(tree->text(QAccessible::Name), QStringLiteral("Notes"));
    struct Item {
        QString name, level;
        bool expandable, expanded;
    };
    std::vector<Item> items;
    for (int k = 0; k < tree->childCount(); ++k) {
        QAccessibleInterface* c = tree->child(k);
        if (c->role() == QAccessible::ColumnHeader) {
            // Qt keeps the hidden header among the children: unseen and unnamed.
            EXPECT_TRUE(c->state().invisible);
            EXPECT_EQ(c->text(QAccessible::Name), QString());
            continue;
        }
        items.push_back({c->text(QAccessible::Name), c->text(QAccessible::Description), bool(c->state().expandable),
                         bool(c->state().expanded)});
    }
    const std::vector<std::tuple<const char*, const char*, bool, bool>> expected = {
        {"A", "Level 1", true, true}, {"A1", "Level 2", true, true}, {"A11", "Level 3", false, false}, {"B", "Level 1", true, false}};
    ASSERT_EQ(items.size(), expected.size());
    for (size_t k = 0; k < items.size(); ++k) {
        const auto& [name, level, expandable, expanded] = expected[k];
        SCOPED_TRACE(name);
        EXPECT_EQ(items[k].name, QString::fromLatin1(name));
        EXPECT_EQ(items[k].level, QString::fromLatin1(level));
        EXPECT_EQ(items[k].expandable, expandable) << items[k].name.toStdString();
        EXPECT_EQ(items[k].expanded, expanded) << items[k].name.toStdString();
    }
}

TEST_F(Accessibility, TheEndOfASearchIsAnnounced)
{
    Announcements told;
    FindDialog* find = w->m_findDialog;
    w->showFindDialog();
    find->m_searchBox->setEditText(QStringLiteral("alpha"));
    find->findNext();
    find->m_searchBox->setEditText(QStringLiteral("omega"));
    find->findNext();
    // With the dialog closed, Find Next says it in the main window.
    find->closeDialog();
    w->findNext();
    EXPECT_EQ(told.heard(), (QStringList{QStringLiteral("text found"), QStringLiteral("text not found - searched entire file"),
                                         QStringLiteral("text not found - searched entire file")}));
    EXPECT_EQ(w->statusBar()->currentMessage(), QStringLiteral("text not found - searched entire file"));
}

} // namespace
