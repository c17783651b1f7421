#pragma once

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QToolButton;
class TKV_DBNavigator;
class TdmWareType;

// The edit panel of the nomenclature, bound to the current ware, in tab order: code and name
// ("Код, Наименование:"), kind ("Вид товара:", chosen from the kinds by name), group
// ("Группа товара:"), measure ("Ед. измерения:", chosen from the measures showing short and
// full name, with an ellipsis button, Ctrl+F1, shown only while the ware is edited), note
// ("Примечание"), mark ("Марка:") and weight ("Вес", two decimals); then a small navigator
// (post, cancel, edit).
//
// Texts take no more characters than their columns hold; the code box takes digits only and
// the weight box a number with at most two decimals. Leaving the note while the ware is
// edited asks "Данные изменены, записать?" (Yes posts, No cancels). With the Enter-to-next-
// field setting on, Enter moves to the next box (in a drop-down only while its list is
// closed).
class TWareTypePanel : public QGroupBox
{
    Q_OBJECT
public:
    TWareTypePanel(TdmWareType &data, QWidget *parent = nullptr);

    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *nameBox() const { return m_name; }
    QComboBox *kindBox() const { return m_kind; }
    QComboBox *groupBox() const { return m_group; }
    QComboBox *measureBox() const { return m_measure; }
    QToolButton *measureButton() const { return m_measureButton; }
    QLineEdit *noticeBox() const { return m_notice; }
    QLineEdit *markBox() const { return m_mark; }
    QLineEdit *weightBox() const { return m_weight; }
    TKV_DBNavigator *navigator() const { return m_nav; }

Q_SIGNALS:
    // The ellipsis of the measure was pressed.
    void measureButtonClicked();

private:
    void updateState();

    TdmWareType &m_data;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kind = nullptr;
    QComboBox *m_group = nullptr;
    QComboBox *m_measure = nullptr;
    QToolButton *m_measureButton = nullptr;
    QLineEdit *m_notice = nullptr;
    QLineEdit *m_mark = nullptr;
    QLineEdit *m_weight = nullptr;
    TKV_DBNavigator *m_nav = nullptr;
};
