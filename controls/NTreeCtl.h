// The tree control of the main window. Each node carries its caption as the
// stored bytes and its TTreeData; what the tree shows is the caption converted
// for the screen. Caption edits are reported through Edited instead of being
// written into the item, so the window decides the final caption.
#pragma once
#include "storage/NTreeData.h"

#include <QTreeWidget>
#include <string>
#include <vector>

class TNode : public QTreeWidgetItem {
public:
    TNode(const std::string& ACaption, const std::string& AFileName);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& ACaption);
    TTreeData Data;

    // The shown caption and the picture are made when the view asks for them,
    // from the bytes: a notebook of 100,000 nodes then stores no second copy of
    // every caption, and fills the tree about twice as fast.
    QVariant data(int Column, int Role) const override;

private:
    std::string FCaption;
};

class TNTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit TNTreeCtrl(QWidget* Parent = nullptr);

    TNode* Selected() const;
    static TNode* NodeOf(QTreeWidgetItem* Item) { return static_cast<TNode*>(Item); }

    // Pre-order walk over every node, expanded or not.
    std::vector<TNode*> NodesInOrder() const;
    // The nodes as rows for the tree file.
    std::vector<TTreeRow> Rows() const;
    // Replaces the whole tree with the rows, in one batch.
    void SetRows(const std::vector<TTreeRow>& Rows);

    // Starts in-place editing of the node's caption.
    void EditCaption(TNode* Node);
    // Confirms a caption edit in progress, as Enter would.
    void EndCaptionEdit();
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

signals:
    void Edited(TNode* Node, const QString& Text);

protected:
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
    void commitData(QWidget* Editor) override;

private:
    TNode* FEditNode = nullptr;
};
