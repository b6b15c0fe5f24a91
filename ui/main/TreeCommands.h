// The tree's own commands: a new note, renaming, deleting a note with every
// note inside it, and moving notes by dragging them in the tree (with the
// hover that expands a folder and the edge zones that scroll).
#pragma once
#include <QObject>

#include <vector>

class QTimer;
class QWidget;
class NoteNode;
class NoteSession;
class NoteTree;

class TreeCommands : public QObject {
    Q_OBJECT
public:
    // window is the parent of the question boxes.
    TreeCommands(QWidget* window, NoteTree* tree, NoteSession* session);

    void newNote();
    void renameNote();
    void deleteNote();

    // Drag and drop: what a drag over the tree shows, and where a drop puts
    // the dragged node. X, Y are the tree's viewport coordinates, -1, -1 once
    // the drag has left it.
    void dragOver(QObject* source, int x, int y, bool& accept, short& cursor);
    void drop(QObject* source, int x, int y, int button, short cursor);
    void expandHoveredNode();
    void scrollStep();

    QTimer* expandTimer() const { return m_expandTimer; } // expands the node hovered during a drag
    QTimer* scrollTimer() const { return m_scrollTimer; } // scrolls while a drag is at an edge

private:
    void captionEdited(NoteNode* node, const QString& text);
    void removeNode(NoteNode* node);
    // Takes the nodes (none inside another's subtree) out of the tree and deletes them.
    void takeNodes(const std::vector<NoteNode*>& nodes);

    QWidget* m_window;
    NoteTree* m_tree;
    NoteSession* m_session;
    QTimer* m_expandTimer;
    QTimer* m_scrollTimer;
    NoteNode* m_expandNode = nullptr; // the node the expand timer counts for
    bool m_scrollUp = false;          // the direction of the drag's scrolling
};
