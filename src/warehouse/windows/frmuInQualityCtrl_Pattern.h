#pragma once

#include "frmuKvModal.h"

#include <QVariant>

class KvSession;
class QLineEdit;
class QStackedWidget;
class TKV_DBNavigator;
class TdmInQualityCtrlPattern;

// "Шаблон входного контроля": the quality-control pattern of a ware type, one page per kind
// ("Кабель": "Марка", "Норма на коэф. затухания", "изм. прибор", "На частоте", "Допустимое
// отклонение (+)", "Допустимое отклонение (-)", "Длина участка для измер."; "Усилитель":
// "Марка", "Норма коэффициента усиления", "Неравн. АЧХ в раб. диап. частот", "изм. прибор",
// "Диапазон рабочих частот", "Диапазон работы АРУ"), a navigator (post, cancel, edit) and OK.
// A ware type without pattern gets one with the defaults of its kind. Entering a numeric
// field switches the keyboard to English. OK saves the pattern; closing otherwise cancels
// what is not saved.
class TfrmInQualityCtrl_Pattern : public TfrmKvModal
{
    Q_OBJECT
public:
    TfrmInQualityCtrl_Pattern(KvSession &session, QWidget *parent = nullptr);
    ~TfrmInQualityCtrl_Pattern() override;

    // Shows the pattern of the ware type; the window's result (QDialog::Accepted on OK).
    // A kind other than 1 and 6 shows nothing and answers Rejected.
    int Execute(const QVariant &wareTypeId);

    TdmInQualityCtrlPattern &data() const { return *m_data; }
    QWidget *currentPage() const;
    TKV_DBNavigator *navigator() const { return m_nav; }

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makePage(bool cable);

    TdmInQualityCtrlPattern *m_data;
    QStackedWidget *m_pages;
    QWidget *m_cablePage = nullptr;
    QWidget *m_amplifierPage = nullptr;
    TKV_DBNavigator *m_nav;
    QList<QLineEdit *> m_numberEdits;
};

// EditQualityPattern: the pattern window of a ware type; a kind without incoming control
// shows "Для данного вида входной контроль не определен". The window's result.
int EditQualityPattern(KvSession &session, const QVariant &wareTypeId, QWidget *parent = nullptr);
