#pragma once

#include "KV_ExportTable.h"

// Writes the table as an XLSX workbook of one sheet (through libxlsxwriter): the titles on
// top (two rows with merged cells where the titles have two levels), the rows with group
// rows as outline levels over their rows, the total row in bold. Numbers are numbers and
// dates are dates shown the way the list shows them. progress is asked every 1000 rows;
// when it answers false the file is not written. False, with the reason in *error, when
// the file cannot be written.
bool WriteXlsx(const QString &fileName, const KvExportTable &table, const KvExportProgress &progress,
               QString *error);

// The spreadsheet's number format of a date format of the program ("dd/MM/yyyy" gives
// "dd\/mm\/yyyy": the separators stay as they are whatever the reader's language).
QString XlsxDateFormat(const QString &qtFormat);
// The spreadsheet's number format of a column of numbers ("#,##0.00", "#,##0.00#";
// "General" when the number of decimals follows the value).
QString XlsxNumberFormat(const KvExportColumn &column);
