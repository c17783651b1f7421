#pragma once

#include <QDate>
#include <QString>

class KvSession;
class QWidget;

// The stock reports shown: the balance statement ("BalanceMovement.frf") of the months of
// the working date's year up to its month, and the stock book ("MonthMovement.frf") of the
// month that starts at PeriodFrom, as a preview (a child window of the main window) or in the
// designer (modal). The lists are opened for the report and closed after it. A missing
// template is reported with its full path and nothing is shown.
void PreviewBalanceMovement(KvSession &session, const QDate &workDate, QWidget *parent = nullptr);
void DesignBalanceMovement(KvSession &session, const QDate &workDate, QWidget *parent = nullptr);
void PreviewMonthMovement(KvSession &session, const QDate &monthStart, QWidget *parent = nullptr);
void DesignMonthMovement(KvSession &session, const QDate &monthStart, QWidget *parent = nullptr);

// The same reports as the preview shows them, written to a PDF file without a window; false
// with the reason in *error (a template missing or broken, the lists not read).
bool ExportBalanceMovement(KvSession &session, const QDate &workDate, const QString &pdfFileName,
                           QString *error);
bool ExportMonthMovement(KvSession &session, const QDate &monthStart, const QString &pdfFileName,
                         QString *error);

// The main window's report actions: "Обороты" and its designer on the working date;
// "Движение товара за месяц" moves PeriodFrom to the current month, lets the user choose a
// month (SelectMonth sets PeriodFrom, which the document windows then use) and previews its
// stock book; its designer starts the choice from PeriodFrom as it is.
void RegisterStockReportCommands();
