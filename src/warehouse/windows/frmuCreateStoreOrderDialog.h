#pragma once

#include "frmuKvModal.h"

#include <QDate>

class QDateEdit;

// "Подтверждение на создание приходного ордера" (modal): "Дата прихода:" with the calendar
// (dates shown "dd/MM/yyyy"), "Создать документ прихода на основе заявки?", "Создать" and
// "Отмена".
class TfrmCreateStoreOrderDialog : public TfrmKvModal
{
    Q_OBJECT
public:
    explicit TfrmCreateStoreOrderDialog(const QDate &date, QWidget *parent = nullptr);

    QDateEdit *dateEdit() const { return m_date; }
    QDate date() const;

private:
    QDateEdit *m_date = nullptr;
};

// Asks for the receipt date (the application's date offered); false on "Отмена".
bool ConfirmStoreOrderFromApplication(QDate &date, QWidget *parent = nullptr);
