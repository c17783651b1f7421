#pragma once

#include <QHash>
#include <QStyledItemDelegate>

class TKV_DBGridEh;
class KvField;

// The cell editors of a guide grid: a text field's editor takes no more characters than the
// field holds (and only its form, when it has one); a number's editor takes only a number; a
// date is chosen in a date editor (typed text never reaches a date field); and a lookup
// column (a person, an organisation) is edited with a drop-down of the other list's values,
// writing the chosen row's key into the key field.
class TGuideDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TGuideDelegate(TKV_DBGridEh *grid);

    // What the editor of a text field lets the user type (a regular expression every step of
    // typing a right text matches).
    void setTypingPattern(const QString &fieldName, const QString &pattern);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    KvField *fieldOf(const QModelIndex &index) const;

    TKV_DBGridEh *m_grid;
    QHash<QString, QString> m_patterns; // upper-case field name -> pattern
};
